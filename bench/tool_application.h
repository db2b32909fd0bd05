// The application set up as the tool's own main() does it, so that start-up
// time and memory include the same translations, names and icon.
#pragma once

class QTranslator;

// `texts` must outlive the application's use of it.
void SetUpLikeTheTool(QTranslator& texts);
