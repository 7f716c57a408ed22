#include "ChartSurface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGTexture>
#include <QSGVertexColorMaterial>

#include <cmath>
#include <cstring>

namespace qv {

namespace {

QFont labelFont(float fontSize)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(fontSize))));
    return font;
}

QSGGeometryNode *makeMeshNode()
{
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

void setMesh(QSGGeometryNode *node, const std::vector<ChartVertex> &vertices)
{
    QSGGeometry *g = node->geometry();
    if (g->vertexCount() != int(vertices.size()))
        g->allocate(int(vertices.size()));
    if (!vertices.empty())
        std::memcpy(g->vertexData(), vertices.data(), vertices.size() * sizeof(ChartVertex));
    node->markDirty(QSGNode::DirtyGeometry);
}

// Holds the nodes of one chart and the label textures they show. Lives on the render thread.
class ChartRootNode : public QSGNode
{
public:
    ChartRootNode()
    {
        background = makeMeshNode();
        appendChildNode(background);
        clip = new QSGClipNode;
        clip->setIsRectangular(true);
        auto *clipGeometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4);
        clip->setGeometry(clipGeometry);
        clip->setFlag(QSGNode::OwnsGeometry);
        appendChildNode(clip);
        plot = makeMeshNode();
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

    QSGTexture *texture(QQuickWindow *window, const ChartLabel &label)
    {
        const QString key = label.text + QChar(0x1f) + QString::number(label.fontSize) + QChar(0x1f)
                            + QString::number(label.color.rgba(), 16) + QChar(0x1f)
                            + QString::number(window->effectiveDevicePixelRatio());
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
            it = cache.insert(key, Cached{window->createTextureFromImage(image), 0});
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

    QSGGeometryNode *background = nullptr;
    QSGClipNode *clip = nullptr;
    QSGGeometryNode *plot = nullptr;
    QSGNode *clippedLabels = nullptr;
    QSGGeometryNode *overlay = nullptr;
    QSGNode *labels = nullptr;
    QHash<QString, Cached> cache;
    quint64 frame = 0;
};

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
        node->setTexture(root->texture(window, label));
        node->setRect(label.rect);
        node->setSourceRect(QRectF(QPointF(0, 0), node->texture()->textureSize()));
        // Added only once it has its texture: the software renderer reads it as the node comes.
        if (added)
            parent->appendChildNode(node);
    }
    while (child) {
        QSGNode *next = child->nextSibling();
        parent->removeChildNode(child);
        delete child;
        child = next;
    }
}

} // namespace

QSizeF ChartSurface::measureText(const QString &text, float fontSize)
{
    // Font metrics are costly to make; charts use one or two sizes.
    thread_local QHash<int, QFontMetricsF> metrics;
    const QFont font = labelFont(fontSize);
    auto it = metrics.find(font.pixelSize());
    if (it == metrics.end())
        it = metrics.insert(font.pixelSize(), QFontMetricsF(font));
    return QSizeF(std::ceil(it->horizontalAdvance(text)) + 1, std::ceil(it->height()));
}

ChartSurface::ChartSurface(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

ChartSurface::~ChartSurface() = default;

void ChartSurface::redrawRequested()
{
    m_frameDirty = true;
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
    buildChartFrame(m_frame, *this, size(), measureText);
    update();
}

QSGNode *ChartSurface::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *root = static_cast<ChartRootNode *>(oldNode);
    if (!root)
        root = new ChartRootNode;
    ++root->frame;
    setMesh(root->background, m_frame.background);
    setMesh(root->plot, m_frame.plot);
    setMesh(root->overlay, m_frame.overlay);
    const QRectF clipRect = m_frame.plotRect;
    QSGGeometry::updateRectGeometry(root->clip->geometry(), clipRect);
    root->clip->setClipRect(clipRect);
    root->clip->markDirty(QSGNode::DirtyGeometry);
    syncLabels(root, root->clippedLabels, window(), m_frame.labels, true);
    syncLabels(root, root->labels, window(), m_frame.labels, false);
    root->evict();
    return root;
}

} // namespace qv
