// The one sentence of each status code.
#include <string>

#include "contact_sheet.h"
#include "picture.h"
#include "status.h"

namespace pixelate::tools {

namespace {

// Formats a size as width "x" height, such as "640x480".
std::string size(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

// Builds a sentence from subject, detail, first and second, in the way the comment on each code
// describes. The picture messages put the subject after "cannot decode" or "cannot read", or
// before "is".
std::string statusText(const Status &status) {
    switch (status.code) {
        case StatusCode::ok: return std::string();
        case StatusCode::pictureRefused: return "cannot decode " + status.subject + ": " + status.detail;
        case StatusCode::pictureUnreadable: return "cannot read " + status.subject + ": " + status.detail;
        case StatusCode::pictureTooLarge:
            return status.subject + " is " + size(status.first, status.second) + ": the largest is " +
                   std::to_string(maxPictureFileSide) + " on a side and " + std::to_string(maxPicturePixels) +
                   " pixels in all (such as 8192x4096)";
        case StatusCode::pictureEmpty:
            return "cannot decode " + status.subject + ": it has no pixels (" + size(status.first, status.second) + ")";
        case StatusCode::pictureUndecodable: return "cannot decode " + status.subject + ": " + status.detail;
        case StatusCode::sheetTooLarge:
            return "the contact sheet would be " + size(status.first, status.second) + " pixels; the largest is " +
                   std::to_string(maxSheetSide) + " a side and " + std::to_string(maxSheetPixels >> 20) + " Mi pixels";
        case StatusCode::pngRowsMissing:
            return "the PNG has " + std::to_string(status.first) + " of " + std::to_string(status.second) + " rows";
        case StatusCode::settingsUnreadable: return "cannot read " + status.subject + ": " + status.detail;
        case StatusCode::settingsInvalid:
            // Gives path:line: detail, with first holding the line.
            return status.subject + ":" + std::to_string(status.first) + ": " + status.detail;
    }
    // Reached only for a value that none of the enumerators matches.
    return std::string();
}

}  // namespace pixelate::tools
