# CPack runs this on its staging folder before packing. An entry written there
# would point into that folder, which is gone once the tarball is made; after
# unpacking, install-menu-entry writes one for the real place.
file(REMOVE "${CPACK_TEMPORARY_DIRECTORY}/tr8640k-tool.desktop")
