// How the kit fails: a Status, a code and the details the code names, returned beside
// or instead of a result. The edges (the preview's main, the page) turn a Status into the
// one sentence its code has, with statusText. A detail in words is written where the
// fault is known: pictures puts a decoder's failure in words (picture_problem.cpp, and
// the limits' reasons in decoders.h), settings says what is wrong with a key.
#ifndef PIXELATE_TOOLS_STATUS_H
#define PIXELATE_TOOLS_STATUS_H

#include <cstdint>
#include <string>

namespace pixelate::tools {

enum class StatusCode : int32_t {
    ok = 0,
    pictureRefused,      // the decoders are not given the file; detail: why
    pictureUnreadable,   // its header cannot be read; detail: the decoder's failure in words
    pictureTooLarge,     // its header is past the limits; first x second: its size
    pictureEmpty,        // its header gives no pixels; first x second: its size
    pictureUndecodable,  // it cannot be decoded; detail: the decoder's failure in words
    sheetTooLarge,       // first x second: the smallest sheet the run would take
    pngRowsMissing,      // first of second rows were given
    settingsUnreadable,  // the settings file cannot be read; subject: its path; detail: why
    settingsInvalid,     // subject: its path; first: the line; detail: the key and what is wrong with it
};

struct Status {
    StatusCode code = StatusCode::ok;
    std::string subject;  // what it is about, as the user knows it ("picture 'shot.png'"); may be empty
    std::string detail;   // a reason in words, for the codes that have one
    int64_t first = 0;    // the numbers the code names
    int64_t second = 0;

    bool ok() const { return code == StatusCode::ok; }
};

// The sentence a user reads for the status, without a newline; empty for ok.
std::string statusText(const Status &status);

}  // namespace pixelate::tools

#endif
