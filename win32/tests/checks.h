#pragma once

#include <cstdio>
#include <string>

// The checks of a Windows test program: each failed one is printed; the
// program's exit status is their number.
class Checks {
public:
    void operator()(bool passed, const std::string& what) {
        ++checks_;
        if (passed) return;
        ++failures_;
        std::printf("FAILED: %s\n", what.c_str());
    }

    int summary() const {
        std::printf("%d of %d checks passed\n", checks_ - failures_, checks_);
        return failures_;
    }

private:
    int checks_ = 0;
    int failures_ = 0;
};
