# Runs at install time: a desktop entry takes only absolute paths, and only now
# is the folder's place known. The template was installed just before.
set(tr_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(READ "${tr_dir}/share/tr8640k-tool.desktop.in" tr_entry)
string(REPLACE "@DIR@" "${CMAKE_INSTALL_PREFIX}" tr_entry "${tr_entry}")
file(WRITE "${tr_dir}/tr8640k-tool.desktop" "${tr_entry}")
# File managers start an entry only when it is executable.
file(CHMOD "${tr_dir}/tr8640k-tool.desktop" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
