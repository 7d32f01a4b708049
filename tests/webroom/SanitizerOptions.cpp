// Qt WebEngine's own teardown (Chromium inside libQt6WebEngineCore, which is not built with the
// sanitizer) frees one of its objects through a type of another size, and the address sanitizer
// would abort every page test at its end for it. Only this program, the one that links the web
// engine, turns that single check off; settings given in ASAN_OPTIONS still come first.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
