// The picture the preview shows: a file named on the command line, or the test card.
#ifndef PIXELATE_PREVIEW_PICTURE_FILE_H
#define PIXELATE_PREVIEW_PICTURE_FILE_H

#include <string>

#include "picture.h"

namespace preview {

using pixelate::tools::fitPicture;
using pixelate::tools::makeTestCard;
using pixelate::tools::maxPictureSide;
using pixelate::tools::Picture;

// A picture of a format in picture_formats.h (a GIF's first frame); transparent parts
// over white.
// A picture larger than a window is taken only when the window is given (--size).
// Throws RunFailure naming the file and what is wrong with it.
Picture loadPicture(const std::string &path, bool windowGiven);

}  // namespace preview

#endif
