#include "platform/font_surface.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>
#include <QTransform>
#include <QtEndian>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/font_resources.h"
#include "platform/qt_text.h"
#include "platform/ansi_text.h"

namespace {

// A point is 1/72 inch; the screen has 96 pixels and 1440 twips per inch.
constexpr double PixelsPerPoint = 96.0 / 72.0;
constexpr double TwipsPerPixel = 1440.0 / 96.0;

// Fonts loaded from a registered file, kept per file and pixel size until
// the file is registered anew (it may then hold another face).
QRawFont LoadFontFile(const std::string& path, double pixelSize) {
    static std::map<std::pair<std::string, double>, std::pair<unsigned, QRawFont>> cache;
    const unsigned instance = FontFileInstance(path);
    auto key = std::make_pair(path, pixelSize);
    auto it = cache.find(key);
    if (it != cache.end() && it->second.first == instance) return it->second.second;
    QRawFont raw(PathToQString(path), pixelSize);
    cache[key] = {instance, raw};
    return raw;
}

// Whether the face itself is a bold design (semibold and heavier), as its own
// tables say: the system's own guess reads 400 for faces whose weight class
// is 300 or 600, which would make a family's light and demi files alike.
bool IsBoldFace(const QRawFont& raw) {
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 6) {
        int weight = qFromBigEndian<quint16>(os2.constData() + 4);
        if (weight >= 1 && weight <= 9) weight *= 100;  // some old faces give the class in hundreds
        return weight >= QFont::DemiBold;
    }
    const QByteArray head = raw.fontTable("head");
    if (head.size() >= 46) return (qFromBigEndian<quint16>(head.constData() + 44) & 0x0001) != 0;
    return raw.weight() >= QFont::DemiBold;
}

// Whether the face itself is an italic or oblique design, as its own tables
// say. A matched face may already come back slanted by the system while it
// reports an upright style, so what was made up is never taken for the face.
bool IsItalicFace(const QRawFont& raw) {
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 64) {
        const auto fsSelection = qFromBigEndian<quint16>(os2.constData() + 62);
        return (fsSelection & 0x0201) != 0;  // ITALIC or OBLIQUE
    }
    const QByteArray head = raw.fontTable("head");
    if (head.size() >= 46) return (qFromBigEndian<quint16>(head.constData() + 44) & 0x0002) != 0;
    return raw.style() != QFont::StyleNormal;
}

// The family a matched face belongs to, without the foundry the system may add.
QString PlainFamily(const QRawFont& raw) {
    QString family = raw.familyName();
    const qsizetype bracket = family.lastIndexOf(QStringLiteral(" ["));
    if (bracket > 0 && family.endsWith(QLatin1Char(']'))) family.truncate(bracket);
    return family.trimmed();
}

// Both are the same face of the same file, whatever style each was asked for.
bool SameFace(const QRawFont& a, const QRawFont& b) {
    return a.familyName() == b.familyName() && a.styleName() == b.styleName() &&
           a.fontTable("head") == b.fontTable("head");
}

// True when the face's character map is the symbol encoding (platform 3, encoding 0).
bool HasSymbolCmap(const QRawFont& raw) {
    const QByteArray cmap = raw.fontTable("cmap");
    if (cmap.size() < 4) return false;
    const auto* d = reinterpret_cast<const uchar*>(cmap.constData());
    const int count = qFromBigEndian<quint16>(d + 2);
    bool symbol = false, unicode = false;
    for (int i = 0; i < count && 4 + i * 8 + 8 <= cmap.size(); ++i) {
        const int platform = qFromBigEndian<quint16>(d + 4 + i * 8);
        const int encoding = qFromBigEndian<quint16>(d + 6 + i * 8);
        if (platform == 3 && encoding == 0) symbol = true;
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) unicode = true;
    }
    return symbol && !unicode;
}

}  // namespace

namespace {

// The slant of a synthesised italic: x moves by this much of the height above
// the baseline (about 12 degrees, FreeType's oblique transform).
constexpr double ObliqueSlant = 0x0366A / 65536.0;

double EmboldenStrength(double pixelSize) { return pixelSize / 24.0; }

QPainterPath EmboldenOutline(const QPainterPath& outline, double strength) {
    // FreeType's outline emboldening: every point moves outwards along the
    // bisector of its two edges by half the strength, so that each stroke
    // grows by the strength. Outer contours and holes run in opposite
    // directions, so one rule widens the ink of both.
    QPainterPath result;
    result.setFillRule(outline.fillRule());
    double area = 0;
    const QList<QPolygonF> contours = outline.toSubpathPolygons();
    for (const QPolygonF& c : contours)
        for (qsizetype i = 0; i < c.size(); ++i) {
            const QPointF& a = c[i];
            const QPointF& b = c[(i + 1) % c.size()];
            area += a.x() * b.y() - b.x() * a.y();
        }
    // y grows downwards: a positive area is a clockwise outline on screen,
    // whose outer side is to the left of its direction as computed below.
    const double side = area > 0 ? 1.0 : -1.0;
    const double half = strength / 2;
    for (QPolygonF c : contours) {
        if (c.size() > 1 && c.first() == c.last()) c.removeLast();
        const qsizetype n = c.size();
        if (n < 3) continue;
        QPolygonF moved;
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF prev = c[(i + n - 1) % n], here = c[i], next = c[(i + 1) % n];
            auto unit = [](QPointF v) {
                const double l = std::hypot(v.x(), v.y());
                return l > 0 ? v / l : QPointF();
            };
            const QPointF in = unit(here - prev), out = unit(next - here);
            // Normals to the left of each edge, then their bisector, scaled so
            // that both edges move by half the strength (limited at sharp turns).
            const QPointF nIn(in.y(), -in.x()), nOut(out.y(), -out.x());
            QPointF shift = nIn + nOut;
            const double d = 1 + nIn.x() * nOut.x() + nIn.y() * nOut.y();
            shift = d > 0.25 ? shift * (half / d) : nIn * half;
            moved << here + shift * side;
        }
        moved << moved.first();
        result.addPolygon(moved);
        result.closeSubpath();
    }
    return result;
}

}  // namespace

struct FontSurface::Impl {
    // The face in use and what it was resolved from.
    QRawFont raw;
    std::string rawKey;  // names the face for the outline cache
    bool resolved = false;
    unsigned resolvedGeneration = 0;
    bool symbol = false;
    int ascent = 0;   // whole pixels, as the cell metrics give them
    int descent = 0;
    int glyphOf[256];
    int advanceOf[256];
    // Styles the face lacks, made from its upright regular outlines as the
    // system's text drawing makes them: a slant, and outlines pushed outwards.
    bool slanted = false;
    double emboldenBy = 0;  // pixels the outline widens by; 0 for none

    // The open path: the glyphs drawn into it, placed, and the path they
    // make, built only when asked for (a flattening found in the cache
    // needs none).
    struct Placement {
        QPainterPath outline;  // shares the cached outline
        std::string key;       // the face and style it was drawn in
        quint32 glyph = 0;
        int32_t x = 0, y = 0;
    };
    std::vector<Placement> placed;
    size_t placedInPath = 0;  // how many of them the path holds
    QPainterPath path;
    bool flattened = false;
    std::vector<SurfacePathPoint> points;
    std::vector<uint8_t> types;

    void BuildPath() {
        for (; placedInPath < placed.size(); ++placedInPath) {
            const Placement& p = placed[placedInPath];
            path.addPath(p.outline.translated(p.x, p.y));
        }
    }

    void Invalidate() { resolved = false; }
};

FontSurface::FontSurface() : impl_(std::make_unique<Impl>()) {}
FontSurface::~FontSurface() = default;

void FontSurface::SetFont(const std::string& faceName, float size, bool italic, bool bold) {
    // The same font again keeps the loaded face and its metrics.
    if (faceName == faceName_ && size == size_ && italic == italic_ && bold == bold_) return;
    faceName_ = faceName;
    size_ = size;
    italic_ = italic;
    bold_ = bold;
    impl_->Invalidate();
}

void FontSurface::SetFontName(const std::string& faceName) {
    if (faceName == faceName_) return;
    faceName_ = faceName;
    impl_->Invalidate();
}

void FontSurface::SetFontSize(float size) {
    if (size == size_) return;
    size_ = size;
    impl_->Invalidate();
}

namespace {

// The installed face the system matches for a name and style.
QRawFont MatchInstalled(const std::string& faceName, double pixelSize, bool italic, bool bold) {
    QFont font(ToQString(faceName));
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::NoFontMerging);
    return QRawFont::fromFont(font);
}

// How well a face has the style asked for: weight counts more than slant,
// since a slant is made up more faithfully than a weight.
int StyleScore(const QRawFont& raw, bool italic, bool bold) {
    return (IsBoldFace(raw) == bold ? 2 : 0) + (IsItalicFace(raw) == italic ? 1 : 0);
}

struct ResolvedFace {
    QRawFont raw;
    std::string key;  // names the face and what is made up, for the outline cache
    bool slanted = false;
    bool emboldened = false;
    // The private files of the name when it was chosen, each with its instance.
    std::vector<std::pair<std::string, unsigned>> privateFiles;
};

std::vector<std::pair<std::string, unsigned>> PrivateFilesNow(const std::string& faceName) {
    std::vector<std::pair<std::string, unsigned>> files;
    for (const std::string& file : PrivateFontFilesOf(faceName)) files.emplace_back(file, FontFileInstance(file));
    return files;
}

ResolvedFace ChooseFace(const std::string& faceName, double pixelSize, bool italic, bool bold) {
    ResolvedFace face;
    face.privateFiles = PrivateFilesNow(faceName);
    // Privately registered fonts first: a face the program brings along wins.
    std::string file;
    int bestScore = -1;
    for (const auto& [candidatePath, instance] : face.privateFiles) {
        QRawFont candidate = LoadFontFile(candidatePath, pixelSize);
        if (!candidate.isValid()) continue;
        const int score = StyleScore(candidate, italic, bold);
        if (score > bestScore) {
            bestScore = score;
            face.raw = candidate;
            file = candidatePath;
        }
    }
    // A style the private files lack is taken from an installed file of the
    // same family where there is one, rather than made up from another style.
    if (bestScore < 3) {
        QRawFont installed = MatchInstalled(faceName, pixelSize, italic, bold);
        if (installed.isValid() &&
            (!face.raw.isValid() ||
             (PlainFamily(installed).compare(PlainFamily(face.raw), Qt::CaseInsensitive) == 0 &&
              StyleScore(installed, italic, bold) > bestScore))) {
            face.raw = installed;
            file.clear();
        }
    }
    if (!face.raw.isValid()) return face;
    face.slanted = italic && !IsItalicFace(face.raw);
    face.emboldened = bold && !IsBoldFace(face.raw);
    if (file.empty() && (face.slanted || face.emboldened)) {
        // The system may hand back outlines it slanted or thickened itself;
        // the face as it is drawn in its own style is what gets the made-up
        // style, so that it is applied once and the same for every face.
        QRawFont own = MatchInstalled(faceName, pixelSize, italic && !face.slanted, bold && !face.emboldened);
        if (own.isValid() && SameFace(own, face.raw)) face.raw = own;
    }
    const std::string identity =
        file.empty() ? "installed:" + FromQString(face.raw.familyName()) + "/" + FromQString(face.raw.styleName()) + "/" +
                           std::to_string(qHash(face.raw.fontTable("head")))
                     : "file:" + file + "#" + std::to_string(FontFileInstance(file));
    face.key = identity + "@" + std::to_string(pixelSize) + (face.slanted ? "/slanted" : "") +
               (face.emboldened ? "/emboldened" : "");
    return face;
}

// Faces chosen for a name, size and style. A choice holds while the private
// files of that name stay the same: an object font registered for one glyph
// and let go again changes nothing for the lettering face.
const ResolvedFace& CachedFace(const std::string& faceName, double pixelSize, bool italic, bool bold) {
    static std::map<std::string, ResolvedFace> faces;
    const std::string request = faceName + (italic ? "/i" : "/") + (bold ? "b/" : "/") + std::to_string(pixelSize);
    auto it = faces.find(request);
    if (it != faces.end() && it->second.privateFiles != PrivateFilesNow(faceName)) {
        faces.erase(it);
        it = faces.end();
    }
    if (it == faces.end()) it = faces.emplace(request, ChooseFace(faceName, pixelSize, italic, bold)).first;
    return it->second;
}

void Resolve(FontSurface::Impl& s, const std::string& faceName, float size, bool italic, bool bold) {
    if (s.resolved && s.resolvedGeneration == PrivateFontGeneration()) return;
    const double pixelSize = std::round((size > 0 ? size : 8.0f) * PixelsPerPoint);
    const ResolvedFace& face = CachedFace(faceName, pixelSize, italic, bold);
    const QRawFont raw = face.raw;
    s.raw = raw;
    s.rawKey = face.key;
    s.resolved = true;
    s.resolvedGeneration = PrivateFontGeneration();
    s.symbol = raw.isValid() && HasSymbolCmap(raw);
    s.slanted = raw.isValid() && face.slanted;
    s.emboldenBy = raw.isValid() && face.emboldened ? EmboldenStrength(pixelSize) : 0;
    for (int i = 0; i < 256; ++i) s.glyphOf[i] = -1, s.advanceOf[i] = -1;
    s.ascent = s.descent = 0;
    if (!raw.isValid()) return;
    // The cell metrics come from the face's Windows ascent and descent, where it has them.
    const QByteArray os2 = raw.fontTable("OS/2");
    const double em = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000.0;
    if (os2.size() >= 78) {
        const auto* d = reinterpret_cast<const uchar*>(os2.constData());
        const int winAscent = qFromBigEndian<quint16>(d + 74);
        const int winDescent = qFromBigEndian<quint16>(d + 76);
        s.ascent = static_cast<int>(std::lround(winAscent * pixelSize / em));
        s.descent = static_cast<int>(std::lround(winDescent * pixelSize / em));
    }
    if (s.ascent + s.descent <= 0) {
        s.ascent = static_cast<int>(std::lround(raw.ascent()));
        s.descent = static_cast<int>(std::lround(raw.descent()));
    }
}

int GlyphIndex(FontSurface::Impl& s, unsigned char code) {
    if (s.glyphOf[code] >= 0) return s.glyphOf[code];
    int glyph = 0;
    auto lookup = [&](char32_t ucs) -> int {
        const QString text = QString::fromUcs4(&ucs, 1);
        const QList<quint32> indexes = s.raw.glyphIndexesForString(text);
        return indexes.size() == 1 ? static_cast<int>(indexes[0]) : 0;
    };
    if (s.symbol) {
        glyph = lookup(0xF000 + code);
        if (glyph == 0) glyph = lookup(code);
    } else {
        const QString text = ToQString(std::string(1, static_cast<char>(code)));
        if (text.size() == 1) glyph = lookup(text.at(0).unicode());
    }
    s.glyphOf[code] = glyph;
    return glyph;
}

int Advance(FontSurface::Impl& s, unsigned char code) {
    if (s.advanceOf[code] >= 0) return s.advanceOf[code];
    // A missing character advances by the face's missing-glyph box.
    const QList<quint32> glyphs{static_cast<quint32>(GlyphIndex(s, code))};
    const QList<QPointF> advances = s.raw.advancesForGlyphIndexes(glyphs);
    // A synthesised bold glyph is wider by what its outline grew.
    const int advance = advances.isEmpty() ? 0 : static_cast<int>(std::lround(advances[0].x() + s.emboldenBy));
    s.advanceOf[code] = advance < 0 ? 0 : advance;
    return s.advanceOf[code];
}

}  // namespace

std::string FontSurface::ResolvedFamily() {
    Resolve(*impl_, faceName_, size_, italic_, bold_);
    return impl_->raw.isValid() ? FromQString(impl_->raw.familyName()) : std::string();
}

bool FontSurface::HasGlyph(unsigned char code) {
    Resolve(*impl_, faceName_, size_, italic_, bold_);
    return impl_->raw.isValid() && GlyphIndex(*impl_, code) != 0;
}

float FontSurface::TextWidth(const std::string& text) {
    Resolve(*impl_, faceName_, size_, italic_, bold_);
    if (!impl_->raw.isValid()) return 0;
    int64_t pixels = 0;
    for (unsigned char c : text) pixels += Advance(*impl_, c);
    return static_cast<float>(pixels * TwipsPerPixel);
}

float FontSurface::TextHeight(const std::string&) {
    Resolve(*impl_, faceName_, size_, italic_, bold_);
    return static_cast<float>((impl_->ascent + impl_->descent) * TwipsPerPixel);
}

void FontSurface::BeginPath() {
    impl_->path = QPainterPath();
    impl_->placed.clear();
    impl_->placedInPath = 0;
    impl_->flattened = false;
    impl_->points.clear();
    impl_->types.clear();
}

namespace {

// Glyph outlines as the face gives them, before they are placed: loading and
// hinting a glyph costs far more than placing it, and every keystroke asks
// for the same letters again. Emptied when the program's fonts change.
struct GlyphPathCache {
    std::map<std::pair<std::string, quint32>, QPainterPath> paths;
    unsigned generation = 0;
};
GlyphPathCache& PathCache() {
    static GlyphPathCache cache;
    return cache;
}
constexpr size_t GlyphPathCacheLimit = 20000;

const QPainterPath& CachedGlyphPath(FontSurface::Impl& s, quint32 glyph) {
    GlyphPathCache& cache = PathCache();
    if (cache.generation != PrivateFontGeneration() || cache.paths.size() >= GlyphPathCacheLimit) {
        cache.paths.clear();
        cache.generation = PrivateFontGeneration();
    }
    auto key = std::make_pair(s.rawKey, glyph);
    auto it = cache.paths.find(key);
    if (it == cache.paths.end()) {
        // The key names the style asked for, so a synthesised one is kept too.
        QPainterPath outline = s.raw.pathForGlyph(glyph);
        if (s.emboldenBy > 0) outline = EmboldenOutline(outline, s.emboldenBy);
        if (s.slanted) outline = QTransform(1, 0, -ObliqueSlant, 1, 0, 0).map(outline);
        it = cache.paths.emplace(std::move(key), std::move(outline)).first;
    }
    return it->second;
}

// Flattened outlines of one glyph at one place: the generation flattens every
// letter of the text on every keystroke, and most stand where they stood.
// Keyed by the very inputs of the flattening, so a hit is what the
// flattening would give. Emptied with the outline cache.
struct FlatOutline {
    std::vector<SurfacePathPoint> points;
    std::vector<uint8_t> types;
};
struct FlatOutlineCache {
    std::map<std::tuple<std::string, quint32, int32_t, int32_t>, FlatOutline> outlines;
    unsigned generation = 0;
};
FlatOutlineCache& FlatCache() {
    static FlatOutlineCache cache;
    if (cache.generation != PrivateFontGeneration() || cache.outlines.size() >= 4096) {
        cache.outlines.clear();
        cache.generation = PrivateFontGeneration();
    }
    return cache;
}

// Curves become whole-pixel polygons, consecutive repeats dropped, each
// figure closed by its first point again.
void FlattenInto(const QPainterPath& path, std::vector<SurfacePathPoint>& points, std::vector<uint8_t>& types) {
    points.clear();
    types.clear();
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        std::vector<SurfacePathPoint> figure;
        for (const QPointF& p : polygon) {
            SurfacePathPoint q{static_cast<int32_t>(std::nearbyint(p.x())), static_cast<int32_t>(std::nearbyint(p.y()))};
            if (figure.empty() || !(figure.back() == q)) figure.push_back(q);
        }
        while (figure.size() > 1 && figure.back() == figure.front()) figure.pop_back();
        // A figure needs a segment; a lone point is no outline.
        if (figure.size() < 2) continue;
        figure.push_back(figure.front());
        for (size_t i = 0; i < figure.size(); ++i) {
            points.push_back(figure[i]);
            types.push_back(i == 0 ? 6 : (i + 1 == figure.size() ? 3 : 2));
        }
    }
}

}  // namespace

size_t FlatOutlineCacheSize() {
    const FlatOutlineCache& cache = FlatCache();
    return cache.outlines.size();
}

size_t GlyphPathCacheSize() {
    GlyphPathCache& cache = PathCache();
    return cache.generation == PrivateFontGeneration() ? cache.paths.size() : 0;
}

void FontSurface::TextOut(int32_t x, int32_t y, const std::string& text) {
    Resolve(*impl_, faceName_, size_, italic_, bold_);
    if (!impl_->raw.isValid()) return;
    int32_t penX = x;
    const int32_t baseline = y + impl_->ascent;
    for (unsigned char c : text) {
        const int glyph = GlyphIndex(*impl_, c);
        if (glyph != 0) {
            const QPainterPath& outline = CachedGlyphPath(*impl_, static_cast<quint32>(glyph));
            impl_->placed.push_back({outline, impl_->rawKey, static_cast<quint32>(glyph), penX, baseline});
        }
        penX += Advance(*impl_, c);
    }
}

void FontSurface::EndPath() {}

void FontSurface::FlattenPath() {
    Impl& s = *impl_;
    // Nothing drawn into the path (the generator asks once per letter and
    // thread colour, and most letters are in one colour): nothing to flatten.
    if (s.placed.empty()) {
        s.points.clear();
        s.types.clear();
        s.flattened = true;
        return;
    }
    // One glyph alone in the path (every letter of a design): its flattening is kept.
    if (s.placed.size() == 1 && s.placedInPath == 0) {
        const Impl::Placement& p = s.placed.front();
        FlatOutlineCache& cache = FlatCache();
        auto key = std::make_tuple(p.key, p.glyph, p.x, p.y);
        auto it = cache.outlines.find(key);
        if (it == cache.outlines.end()) {
            FlatOutline flat;
            s.BuildPath();
            FlattenInto(s.path, flat.points, flat.types);
            it = cache.outlines.emplace(std::move(key), std::move(flat)).first;
        }
        s.points = it->second.points;
        s.types = it->second.types;
        s.flattened = true;
        return;
    }
    s.BuildPath();
    FlattenInto(s.path, s.points, s.types);
    s.flattened = true;
}

int32_t FontSurface::PathPointCount() const {
    if (impl_->flattened) return static_cast<int32_t>(impl_->points.size());
    impl_->BuildPath();
    return static_cast<int32_t>(impl_->path.elementCount());
}

int32_t FontSurface::GetPath(std::vector<SurfacePathPoint>& points, std::vector<uint8_t>& types) const {
    if (!impl_->flattened) {
        impl_->BuildPath();
        points.clear();
        types.clear();
        for (int i = 0; i < impl_->path.elementCount(); ++i) {
            const QPainterPath::Element e = impl_->path.elementAt(i);
            points.push_back({static_cast<int32_t>(std::nearbyint(e.x)), static_cast<int32_t>(std::nearbyint(e.y))});
            types.push_back(e.isMoveTo() ? 6 : (e.isLineTo() ? 2 : 4));
        }
        return static_cast<int32_t>(points.size());
    }
    points = impl_->points;
    types = impl_->types;
    return static_cast<int32_t>(points.size());
}
