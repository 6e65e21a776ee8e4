// What the fuzz targets share: a dialogs double that answers every message
// with its default button, and a stop that libFuzzer reports as a finding
// when a property that must hold does not.
#pragma once

#include "platform/dialogs.h"

#include <cstdio>
#include <cstdlib>

class SilentDialogs final : public Dialogs {
public:
    DialogButton ask(const DialogRequest& request) override { return request.defaultButton; }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
    QString openFileName(const FileDialogRequest&) override { return {}; }
};

// Aborts with `what` on standard error, so that the crash file shows why.
[[noreturn]] inline void fuzzFailure(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

#define FUZZ_REQUIRE(condition)                                                                    \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFailure(#condition);                                                               \
    } while (false)
