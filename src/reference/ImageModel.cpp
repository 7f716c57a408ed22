/*
 * Each setter stores the new image and then signals only if sameImage found it different from the
 * old one.
 */
#include "ImageModel.h"

namespace qv {

bool ImageModel::sameImage(const QImage &a, const QImage &b)
{
    // Two null images match, and a null image never matches a non-null one; otherwise the cache
    // keys decide.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.cacheKey() == b.cacheKey();
}

void ImageModel::setRunPicture(const QImage &picture)
{
    const bool same = sameImage(m_runPicture, picture);
    m_runPicture = picture;
    if (!same)
        emit runPictureChanged();
}

void ImageModel::setImage(const QImage &image)
{
    const bool same = sameImage(m_image, image);
    m_image = image;
    if (!same)
        emit imageChanged();
}

} // namespace qv
