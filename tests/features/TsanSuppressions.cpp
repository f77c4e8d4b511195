// Pango sets fontconfig up on a thread of its own, and fontconfig, built
// without ThreadSanitizer, syncs with it in ways the tool cannot see. The
// screens here lay out real text and draw pictures, so that set-up is
// reported as a race in the library. The stand-in server already gives the
// default suppressions, so these come from a file named in the options; only
// races inside fontconfig are let pass.
extern "C" const char* __tsan_default_options() { return "suppressions=" TQN_SEARCH_TSAN_SUPPRESSIONS; }
