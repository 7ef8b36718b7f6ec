// Preloaded in the sanitizer stage only: dlclose does nothing, so the driver modules that
// GL, EGL and GTK load and unload again stay mapped until exit. LeakSanitizer then names their
// frames (and the suppressions can match them) instead of reporting "<unknown module>".
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
