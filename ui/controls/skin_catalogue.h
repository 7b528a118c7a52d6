#pragma once

#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <span>
#include <vector>

class QPainter;

namespace kv::ui {

// One skin picture: its resource number, its pixel size and what it is for.
struct SkinEntry {
    int id;
    QSize size;
    const char* picture;  // what the artwork shows
    const char* role;     // where the panel uses it
};

// Every picture a visible control of the panel uses, in ascending ID order.
std::span<const SkinEntry> skin_catalogue();
std::vector<int> skin_ids();

// The catalogue entry of `id`, or nullptr for a picture the skin does not have.
const SkinEntry* find_skin(int id);

// The picture's size in pixels; an invalid QSize for an unknown ID.
QSize skin_size(int id);

// Resource path of the picture's artwork (":/controls/skin/<id>.svg").
QString skin_resource_path(int id);

// Renders the picture at its catalogue size times `device_pixel_ratio`, fully
// opaque: areas the artwork leaves uncovered come out pure black, the kit's
// transparent colour. Every call renders afresh. Unknown ID: a null pixmap.
QPixmap skin_pixmap(int id, qreal device_pixel_ratio = 1.0);

// The same, stretched to `size` (logical pixels) instead of the catalogue size.
QPixmap skin_pixmap_at(int id, QSize size, qreal device_pixel_ratio = 1.0);

// Draws the picture straight onto `painter`, stretched over `target` and
// exactly as skin_pixmap_at() would have rendered it there (pure black first,
// then the artwork), without a picture in memory. False (nothing drawn) for an
// unknown ID or artwork that cannot be read.
bool render_skin(QPainter& painter, int id, const QRectF& target);

// Whether the picture's artwork holds lettering (text elements).
bool skin_has_text(int id);

// Picture IDs of the matrix page's digit keys: digit 1..8, grey or green.
constexpr int digit_key_picture(int digit, bool highlighted) {
    return highlighted ? 212 + 2 * digit : 211 + 2 * digit;
}

}  // namespace kv::ui
