#pragma once

#include "pictures/picture.h"
#include "pictures/source.h"

namespace Png {

// Decodes the picture that Source holds, bounded as ReadPicture promises, into its top-left
// Kept pixels. On failure Error gets the reason, naming the picture by Name. Throws
// std::bad_alloc when memory runs out.
std::optional<TDecoded> DecodeFrom(TSource& Source, QSize Kept, const QString& Name,
                                   QString& Error);

} // namespace Png
