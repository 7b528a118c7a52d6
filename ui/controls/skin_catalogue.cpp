/*
 * Looks up skin pictures by number in a compile-time table and renders their SVG artwork, either
 * into an opaque pixmap or straight onto a caller's painter. The renderers and skin_has_text() ask
 * find_skin() before they touch a resource, so an unknown number ends without a file being opened.
 * Both ways of rendering lay down black and then share render_artwork(), which keeps their
 * pictures alike. No rendering is kept; the one piece of lasting state is the lettering answers in
 * skin_has_text(), by which page_skin.cpp chooses between the two ways.
 */
#include "controls/skin_catalogue.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace kv::ui {

namespace {

constexpr QSize kLayout{76, 57};
constexpr QSize kKey{65, 60};

// Kept sorted by ID: find_skin() searches it by halving.
constexpr std::array kCatalogue{
    SkinEntry{171, kLayout, "one full window, grey frame", "layout button 1032, 1 window"},
    SkinEntry{172, kLayout, "one full window, blue frame", "layout button 1032, selected"},
    SkinEntry{173, kLayout, "2 x 2 windows, grey frame", "layout button 1033, 4 windows"},
    SkinEntry{174, kLayout, "2 x 2 windows, blue frame", "layout button 1033, selected"},
    SkinEntry{175, kLayout, "one large and five small windows, grey frame",
              "layout button 1034, 6 windows"},
    SkinEntry{176, kLayout, "one large and five small windows, blue frame",
              "layout button 1034, selected"},
    SkinEntry{177, kLayout, "8-window layout, grey frame", "layout button 1035, 8 windows"},
    SkinEntry{178, kLayout, "8-window layout, blue frame", "layout button 1035, selected"},
    SkinEntry{179, kLayout, "3 x 3 windows, grey frame", "layout button 1036, 9 windows"},
    SkinEntry{180, kLayout, "3 x 3 windows, blue frame", "layout button 1036, selected"},
    SkinEntry{181, kLayout, "10-window layout, grey frame", "layout button 1037, 10 windows"},
    SkinEntry{182, kLayout, "10-window layout, blue frame", "layout button 1037, selected"},
    SkinEntry{183, kLayout, "4 x 4 windows, grey frame", "layout button 1038, 16 windows"},
    SkinEntry{184, kLayout, "4 x 4 windows, blue frame", "layout button 1038, selected"},
    SkinEntry{187, {1280, 585}, "plain dark grey", "background of the multiviewer page frame"},
    SkinEntry{189, {70, 75}, "word COLOR, white", "tab button 1022, colour page"},
    SkinEntry{190, {70, 75}, "word COLOR, blue", "tab button 1022, selected"},
    SkinEntry{194, {490, 420}, "dark grey texture", "background of every multiviewer sub-page"},
    SkinEntry{
        196, {135, 35}, "magnifier and word SCANNING on green", "main window scan button 1005"},
    SkinEntry{
        197, {31, 35}, "restore symbol, two overlapping squares", "main window hidden button 1001"},
    SkinEntry{204, {80, 75}, "letter T and word UMD, white", "tab button 1011, UMD page"},
    SkinEntry{205, {80, 75}, "letter T and word UMD, blue", "tab button 1011, selected"},
    SkinEntry{213, kKey, "digit 1 on a grey key", "matrix key 1, normal"},
    SkinEntry{214, kKey, "digit 1 on a green key", "matrix key 1, highlighted"},
    SkinEntry{215, kKey, "digit 2 on a grey key", "matrix key 2, normal"},
    SkinEntry{216, kKey, "digit 2 on a green key", "matrix key 2, highlighted"},
    SkinEntry{217, kKey, "digit 3 on a grey key", "matrix key 3, normal"},
    SkinEntry{218, kKey, "digit 3 on a green key", "matrix key 3, highlighted"},
    SkinEntry{219, kKey, "digit 4 on a grey key", "matrix key 4, normal"},
    SkinEntry{220, kKey, "digit 4 on a green key", "matrix key 4, highlighted"},
    SkinEntry{221, kKey, "digit 5 on a grey key", "matrix key 5, normal"},
    SkinEntry{222, kKey, "digit 5 on a green key", "matrix key 5, highlighted"},
    SkinEntry{223, kKey, "digit 6 on a grey key", "matrix key 6, normal"},
    SkinEntry{224, kKey, "digit 6 on a green key", "matrix key 6, highlighted"},
    SkinEntry{225, kKey, "digit 7 on a grey key", "matrix key 7, normal"},
    SkinEntry{226, kKey, "digit 7 on a green key", "matrix key 7, highlighted"},
    SkinEntry{227, kKey, "digit 8 on a grey key", "matrix key 8, normal"},
    SkinEntry{228, kKey, "digit 8 on a green key", "matrix key 8, highlighted"},
    SkinEntry{229,
              {1280, 566},
              "dark panel with row titles INPUT, OUTPUT, OUTPUT STATUS",
              "background of the matrix page"},
    SkinEntry{230,
              {490, 420},
              "dark panel with routing diagrams",
              "background of the matrix function panel"},
    SkinEntry{231, {110, 45}, "word LOCK, grey", "function panel LOCK button, unlocked"},
    SkinEntry{232, {110, 45}, "word LOCK, green", "function panel LOCK button, locked"},
    SkinEntry{236,
              {1280, 720},
              "main window artwork with a no-device notice",
              "background of the main window"},
    SkinEntry{237,
              {200, 50},
              "word CONNECT on green",
              "Configure dialog connect button 1011, port closed"},
    SkinEntry{238,
              {200, 50},
              "word DISCONNECT on green",
              "Configure dialog connect button 1011, port open"},
    SkinEntry{239, {190, 39}, "words ONE TO ALL, grey", "function panel ONE TO ALL button"},
    SkinEntry{240, {190, 39}, "words ONE TO ALL, green", "function panel ONE TO ALL, highlighted"},
    SkinEntry{241, {190, 37}, "words ONE TO ONE, grey", "function panel ONE TO ONE button"},
    SkinEntry{242, {190, 37}, "words ONE TO ONE, green", "function panel ONE TO ONE, highlighted"},
    SkinEntry{243, {110, 45}, "word APPLY, grey", "function panel APPLY button"},
    SkinEntry{244, {110, 45}, "word APPLY, green", "function panel APPLY, highlighted"},
    SkinEntry{
        245, {490, 413}, "dark panel with field titles", "background of the Configure dialog"},
    SkinEntry{247, {90, 75}, "gears and word SETTING, white", "tab button 1023, settings page"},
    SkinEntry{248, {90, 75}, "gears and word SETTING, blue", "tab button 1023, selected"},
    SkinEntry{249, {80, 75}, "sliders and word CONTROL, white", "tab button 1020, layout page"},
    SkinEntry{250, {80, 75}, "sliders and word CONTROL, blue", "tab button 1020, selected"},
    SkinEntry{252, {140, 35}, "gear and word SETTING on green", "main window button 1006"},
    SkinEntry{253, {200, 50}, "words SET IP on green", "Configure dialog button 1032"},
};

// Stops the build when an entry is out of order, since the search in find_skin() would then miss
// pictures. Equal neighbours count as sorted, so keeping the IDs unique is up to whoever edits the
// table.
static_assert(std::is_sorted(kCatalogue.begin(), kCatalogue.end(),
                             [](const SkinEntry& a, const SkinEntry& b) { return a.id < b.id; }));

}  // namespace

// The span views the static table, so it and pointers to its entries stay valid for the whole run.
std::span<const SkinEntry> skin_catalogue() {
    return kCatalogue;
}

std::vector<int> skin_ids() {
    std::vector<int> ids;
    ids.reserve(kCatalogue.size());
    for (const SkinEntry& entry : kCatalogue) {
        ids.push_back(entry.id);
    }
    return ids;
}

const SkinEntry* find_skin(int id) {
    // Finds the first entry whose ID is not below `id`. The IDs have gaps: 185 lands on entry 187,
    // and the comparison below turns it away. An ID above 253 gives end(), which has to be tested
    // before the entry is read.
    const auto it = std::lower_bound(kCatalogue.begin(), kCatalogue.end(), id,
                                     [](const SkinEntry& e, int key) { return e.id < key; });
    return it != kCatalogue.end() && it->id == id ? &*it : nullptr;
}

QSize skin_size(int id) {
    const SkinEntry* entry = find_skin(id);
    // The default QSize is -1 x -1, which counts as empty, so skin_pixmap_at() refuses it as a
    // size too.
    return entry ? entry->size : QSize();
}

QString skin_resource_path(int id) {
    // Only builds the text, 194 giving ":/controls/skin/194.svg"; whether the picture exists is
    // for the caller to check.
    return QStringLiteral(":/controls/skin/%1.svg").arg(id);
}

QPixmap skin_pixmap(int id, qreal device_pixel_ratio) {
    return skin_pixmap_at(id, skin_size(id), device_pixel_ratio);
}

namespace {

// The artwork over `target`, on whatever the painter holds there.
void render_artwork(QPainter& painter, QSvgRenderer& renderer, const QRectF& target) {
    // The hints stay set on the painter afterwards. render_skin() undoes them with save() and
    // restore(), while skin_pixmap_at() throws its painter away.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter, target);
}

}  // namespace

QPixmap skin_pixmap_at(int id, QSize size, qreal device_pixel_ratio) {
    // Written as a negated "greater than" so that a NaN ratio is refused along with zero and
    // negative ones.
    if (find_skin(id) == nullptr || size.isEmpty() || !(device_pixel_ratio > 0.0)) {
        return {};
    }
    QSvgRenderer renderer(skin_resource_path(id));
    if (!renderer.isValid()) {
        return {};
    }
    // Rounded up so that a fraction of a pixel is not cut off: a 65 x 60 key at ratio 1.25 needs
    // 81.25 x 75 and gets 82 x 75 pixels.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * device_pixel_ratio)),
                       static_cast<int>(std::ceil(size.height() * device_pixel_ratio)));
    // Opaque like a resource bitmap: whatever the artwork leaves bare is pure
    // black, which picture buttons treat as see-through.
    QImage image(pixels, QImage::Format_RGB32);
    // A new QImage holds uninitialised memory, so without this fill the bare areas would show
    // random pixels.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is moved into the pixmap; an image
        // must not be given away while a painter is still active on it.
        QPainter painter(&image);
        // The image has no ratio of its own yet, so the target is given in real pixels, not in
        // logical ones.
        render_artwork(painter, renderer, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // Set only after painting. Without it a key rendered at ratio 2.0 would be drawn 130 x 120
    // instead of 65 x 60 logical pixels.
    pixmap.setDevicePixelRatio(device_pixel_ratio);
    return pixmap;
}

bool skin_has_text(int id) {
    // Read once per picture; the answer never changes.
    static std::map<int, bool> known;
    // Turned away before the map is touched, so the map never holds more than the catalogue's
    // pictures.
    if (find_skin(id) == nullptr) {
        return false;
    }
    // try_emplace() inserts only when the ID is missing and reports that in `added`, so the file
    // is read at the first question only. The map has no lock; keep the calls on one thread.
    const auto [it, added] = known.try_emplace(id, false);
    if (added) {
        QFile file(skin_resource_path(id));
        // A plain byte search, so any tag that begins with "<text" counts. A file that cannot be
        // opened is remembered as having no lettering.
        it->second = file.open(QIODevice::ReadOnly) && file.readAll().contains("<text");
    }
    return it->second;
}

bool render_skin(QPainter& painter, int id, const QRectF& target) {
    if (find_skin(id) == nullptr || target.isEmpty()) {
        return false;
    }
    // Loaded and checked before the painter is used, so a false return leaves the target as it
    // was.
    QSvgRenderer renderer(skin_resource_path(id));
    if (!renderer.isValid()) {
        return false;
    }
    // The caller gets its painter back with its own clip and hints. The new clip is intersected
    // with the caller's, since replacing it would let the picture paint outside the area being
    // repainted.
    painter.save();
    // A picture never reaches past its rectangle, as a bitmap of that size would not.
    painter.setClipRect(target, Qt::IntersectClip);
    // Matches the black fill in skin_pixmap_at(); without it, whatever was on the surface would
    // show through where the artwork is bare.
    painter.fillRect(target, Qt::black);
    render_artwork(painter, renderer, target);
    painter.restore();
    return true;
}

}  // namespace kv::ui
