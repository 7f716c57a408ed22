#include "ChartSurface.h"

#include "ChartMeshMaterial.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGTexture>

#include <cmath>
#include <cstring>
#include <map>
#include <span>

namespace qv {

namespace {

QFont labelFont(float fontSize)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(fontSize))));
    return font;
}

// The renderer draws no more than 65,535 vertices of one geometry: larger meshes are split.
constexpr std::size_t kMaxMeshVertices = 65535 / 3 * 3;

bool sameVertices(const ChartVertex *data, std::span<const ChartVertex> vertices)
{
    return vertices.empty() || std::memcmp(data, vertices.data(), vertices.size() * sizeof(ChartVertex)) == 0;
}

// A triangle mesh of chart vertices that knows how many of its vertices the last frame wrote (the
// rest are degenerate padding).
struct MeshNode : QSGGeometryNode
{
    int shown = 0;
};

MeshNode *makeMeshNode()
{
    auto *node = new MeshNode;
    auto *geometry = new QSGGeometry(ChartMeshMaterial::attributes(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new ChartMeshMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

void setMesh(MeshNode *node, std::span<const ChartVertex> vertices)
{
    // The vertex count of a live chart changes with every frame. Reallocating to each new count
    // would hand the geometry, and the renderer's vertex buffer behind it, fresh memory every
    // frame, and touching fresh memory is slow: the buffer is resized only when the frame
    // outgrows it or uses less than half of it, and its unused tail holds degenerate triangles
    // (three equal vertices), which draw nothing.
    // A mesh that did not change (a grid, the axis ticks) is not handed to the renderer again:
    // a changed translucent mesh makes it sort and upload its batches anew.
    QSGGeometry *g = node->geometry();
    const int count = int(vertices.size());
    auto *data = static_cast<ChartVertex *>(g->vertexData());
    const bool resize = count > g->vertexCount() || count < g->vertexCount() / 2;
    if (!resize && node->shown == count && sameVertices(data, vertices))
        return;
    if (resize) {
        const int room = std::min(count + count / 4, int(kMaxMeshVertices));
        g->allocate(room + (3 - room % 3) % 3);
        data = static_cast<ChartVertex *>(g->vertexData());
    }
    if (count > 0)
        std::memcpy(data, vertices.data(), std::size_t(count) * sizeof(ChartVertex));
    if (g->vertexCount() > count)
        std::memset(static_cast<void *>(data + count), 0, std::size_t(g->vertexCount() - count) * sizeof(ChartVertex));
    node->shown = count;
    node->markDirty(QSGNode::DirtyGeometry);
}

// The vertices as meshes under `parent`, one per kMaxMeshVertices, made and dropped as needed.
void setMeshes(QSGNode *parent, const std::vector<ChartVertex> &vertices)
{
    const std::size_t needed = std::max<std::size_t>(1, (vertices.size() + kMaxMeshVertices - 1) / kMaxMeshVertices);
    while (std::size_t(parent->childCount()) < needed)
        parent->appendChildNode(makeMeshNode());
    while (std::size_t(parent->childCount()) > needed) {
        QSGNode *last = parent->lastChild();
        parent->removeChildNode(last);
        delete last;
    }
    QSGNode *child = parent->firstChild();
    for (std::size_t at = 0; child; at += kMaxMeshVertices, child = child->nextSibling()) {
        const std::size_t count = at < vertices.size() ? std::min(kMaxMeshVertices, vertices.size() - at) : 0;
        setMesh(static_cast<MeshNode *>(child), std::span<const ChartVertex>(vertices.data() + at, count));
    }
}

// Holds the nodes of one chart and the label textures they show. Lives on the render thread.
class ChartRootNode : public QSGNode
{
public:
    ChartRootNode()
    {
        solids = new QSGNode;
        appendChildNode(solids);
        background = makeMeshNode();
        appendChildNode(background);
        clip = new QSGClipNode;
        clip->setIsRectangular(true);
        auto *clipGeometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4);
        clip->setGeometry(clipGeometry);
        clip->setFlag(QSGNode::OwnsGeometry);
        appendChildNode(clip);
        grid = new QSGNode;
        clip->appendChildNode(grid);
        plot = new QSGNode;
        clip->appendChildNode(plot);
        clippedLabels = new QSGNode;
        clip->appendChildNode(clippedLabels);
        overlay = makeMeshNode();
        appendChildNode(overlay);
        labels = new QSGNode;
        appendChildNode(labels);
    }
    ~ChartRootNode() override
    {
        for (auto &entry : cache)
            delete entry.texture;
    }

    struct Cached
    {
        QSGTexture *texture = nullptr;
        quint64 lastUsed = 0;
    };

    // What a label texture shows; compared field by field, so a frame builds no key texts.
    struct Key
    {
        QString text;
        float fontSize;
        QRgb color;
        qreal dpr;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.fontSize, k.color, k.dpr);
        }
    };

    QSGTexture *texture(QQuickWindow *window, const ChartLabel &label)
    {
        const Key key{label.text, label.fontSize, label.color.rgba(), window->effectiveDevicePixelRatio()};
        auto it = cache.find(key);
        if (it == cache.end()) {
            const qreal dpr = window->effectiveDevicePixelRatio();
            const QSizeF size = label.rect.size();
            QImage image(std::max(1, int(std::ceil(size.width() * dpr))), std::max(1, int(std::ceil(size.height() * dpr))),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::TextAntialiasing);
                p.setFont(labelFont(label.fontSize));
                p.setPen(label.color);
                p.drawText(QRectF(QPointF(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, label.text);
            }
            // In the shared atlas, the labels of all charts draw in a few batches instead of one
            // draw call each.
            it = cache.insert(key, Cached{window->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas), 0});
        }
        it->lastUsed = frame;
        return it->texture;
    }

    // Textures not shown for a while (old clock labels) are dropped.
    void evict()
    {
        for (auto it = cache.begin(); it != cache.end();) {
            if (frame - it->lastUsed > 120) {
                delete it->texture;
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    }

    QSGNode *solids = nullptr; // one flat-colour rectangle per SolidFill
    MeshNode *background = nullptr;
    QSGClipNode *clip = nullptr;
    QSGNode *grid = nullptr; // meshes of at most kMaxMeshVertices each
    QSGNode *plot = nullptr;
    QSGNode *clippedLabels = nullptr;
    MeshNode *overlay = nullptr;
    QSGNode *labels = nullptr;
    QHash<Key, Cached> cache;
    quint64 frame = 0;
};

// Drops `child` and every node after it under `parent`: what the frame no longer shows.
void removeFrom(QSGNode *parent, QSGNode *child)
{
    while (child) {
        QSGNode *next = child->nextSibling();
        parent->removeChildNode(child);
        delete child;
        child = next;
    }
}

// Opaque fills as flat-colour rectangles: their material does not blend, so the renderer draws
// them in its opaque pass.
void syncSolids(QSGNode *parent, const std::vector<SolidFill> &fills)
{
    QSGNode *child = parent->firstChild();
    for (const SolidFill &fill : fills) {
        auto *node = static_cast<QSGGeometryNode *>(child);
        if (!node) {
            node = new QSGGeometryNode;
            node->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4));
            node->setFlag(QSGNode::OwnsGeometry);
            node->setMaterial(new QSGFlatColorMaterial);
            node->setFlag(QSGNode::OwnsMaterial);
            QSGGeometry::updateRectGeometry(node->geometry(), fill.rect);
            parent->appendChildNode(node);
        } else {
            child = child->nextSibling();
        }
        auto *material = static_cast<QSGFlatColorMaterial *>(node->material());
        if (material->color() != fill.color) {
            material->setColor(fill.color);
            node->markDirty(QSGNode::DirtyMaterial);
        }
        const auto *corner = node->geometry()->vertexDataAsPoint2D();
        if (QRectF(QPointF(corner[0].x, corner[0].y), QPointF(corner[3].x, corner[3].y)) != fill.rect) {
            QSGGeometry::updateRectGeometry(node->geometry(), fill.rect);
            node->markDirty(QSGNode::DirtyGeometry);
        }
    }
    removeFrom(parent, child);
}

void syncLabels(ChartRootNode *root, QSGNode *parent, QQuickWindow *window, const std::vector<ChartLabel> &all,
                bool clipped)
{
    QSGNode *child = parent->firstChild();
    for (const ChartLabel &label : all) {
        if (label.clipped != clipped || label.text.isEmpty())
            continue;
        auto *node = static_cast<QSGImageNode *>(child);
        const bool added = !node;
        if (added) {
            node = window->createImageNode();
            node->setOwnsTexture(false);
            node->setFiltering(QSGTexture::Linear);
        } else {
            child = child->nextSibling();
        }
        // Only what changed: an image node given a texture marks itself dirty, even the same one.
        if (QSGTexture *texture = root->texture(window, label); added || node->texture() != texture) {
            node->setTexture(texture);
            node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
        }
        if (added || node->rect() != label.rect)
            node->setRect(label.rect);
        // Added only once it has its texture: the software renderer reads it as the node comes.
        if (added)
            parent->appendChildNode(node);
    }
    removeFrom(parent, child);
}

} // namespace

namespace {

// The label sizes of one font size. Tick labels mostly repeat from frame to frame, and shaping a
// text is the costly part of measuring it: each distinct text is measured once.
struct LabelSizes
{
    explicit LabelSizes(int pixelSize)
        : metrics([pixelSize] {
              QFont font;
              font.setPixelSize(pixelSize);
              return font;
          }())
    {}
    QFontMetricsF metrics;
    QHash<QString, QSizeF> sizes;
};

// Clock labels keep coming: past this many texts a size forgets the ones it had.
constexpr qsizetype kMaxCachedLabels = 4096;

} // namespace

QSizeF ChartSurface::measureText(const QString &text, float fontSize)
{
    // Charts use one or two sizes; fonts and metrics are made once per size.
    thread_local std::map<int, LabelSizes> cache;
    const int pixelSize = std::max(1, int(std::lround(fontSize)));
    auto at = cache.find(pixelSize);
    if (at == cache.end())
        at = cache.try_emplace(pixelSize, pixelSize).first;
    LabelSizes &entry = at->second;
    if (auto it = entry.sizes.constFind(text); it != entry.sizes.cend())
        return *it;
    if (entry.sizes.size() >= kMaxCachedLabels)
        entry.sizes.clear();
    const QSizeF size(std::ceil(entry.metrics.horizontalAdvance(text)) + 1, std::ceil(entry.metrics.height()));
    entry.sizes.insert(text, size);
    return size;
}

ChartSurface::ChartSurface(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

ChartSurface::~ChartSurface() = default;

void ChartSurface::setSeriesThinning(bool thin)
{
    if (m_thinSeries == thin)
        return;
    m_thinSeries = thin;
    redrawRequested();
}

void ChartSurface::setFillsBackground(bool fills)
{
    if (m_fillsBackground == fills)
        return;
    m_fillsBackground = fills;
    emit fillsBackgroundChanged();
    redrawRequested();
}

void ChartSurface::redrawRequested()
{
    m_frameDirty = true;
    if (isVisible())
        polish();
}

void ChartSurface::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && m_frameDirty)
        polish();
}

void ChartSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        redrawRequested();
}

void ChartSurface::updatePolish()
{
    if (!m_frameDirty)
        return;
    m_frameDirty = false;
    ChartFrameOptions options;
    options.devicePixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    options.thinSeries = m_thinSeries;
    options.fillBackground = m_fillsBackground;
    buildChartFrame(m_frame, *this, size(), measureText, options);
    update();
}

QSGNode *ChartSurface::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *root = static_cast<ChartRootNode *>(oldNode);
    if (!root)
        root = new ChartRootNode;
    ++root->frame;
    syncSolids(root->solids, m_frame.solids);
    setMesh(root->background, m_frame.background);
    setMeshes(root->grid, m_frame.grid);
    setMeshes(root->plot, m_frame.plot);
    setMesh(root->overlay, m_frame.overlay);
    const QRectF clipRect = m_frame.plotRect;
    if (root->clip->clipRect() != clipRect) {
        QSGGeometry::updateRectGeometry(root->clip->geometry(), clipRect);
        root->clip->setClipRect(clipRect);
        root->clip->markDirty(QSGNode::DirtyGeometry);
    }
    syncLabels(root, root->clippedLabels, window(), m_frame.labels, true);
    syncLabels(root, root->labels, window(), m_frame.labels, false);
    root->evict();
    return root;
}

} // namespace qv
