#pragma once
// A radar (spider) chart: a polygon fanned out from a centre point, each corner on the line
// from the centre to an axis point at that axis's fraction (0..1), with an optional outline
// of constant width along its edges.
//
// The centre's anchored position is taken directly as a point of the graphic's own space;
// the axis points are projected as on an overlay canvas (world position as screen point,
// then into the graphic's rectangle with no camera). Fewer than 3 axis points, or a missing
// or destroyed centre or axis point, draw nothing. Vertex 0 is the centre, vertex i+1 the
// corner of axis i; the fan is (0, k, k mod n + 1); each outline edge adds one quad whose
// attributes other than position and colour are zero. The vertex and index lists are kept
// and re-used, so rebuilding allocates nothing once they have grown. Requires a LayoutRect.
// Scenes author "UIRadarDrawView" with "fillColor", "frameColor" ({r, g, b, a}),
// "frameWidth", "points" (a list of {"$ref": id}) and "centerPoint" ({"$ref": id}).
// Main thread only.
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/Graphic.h"

namespace engine {
class LayoutRect;
}

namespace tessary {

class UIRadarDrawView : public engine::MaskableGraphic
{
public:
    UIRadarDrawView();

    const std::vector<std::shared_ptr<engine::LayoutRect>>& Points() const { return _points; }
    // Authoring and scripts: the axis points and the centre.
    void SetPoints(std::vector<std::shared_ptr<engine::LayoutRect>> points);
    const std::shared_ptr<engine::LayoutRect>& centerPoint() const { return _centerPoint; }
    void set_centerPoint(std::shared_ptr<engine::LayoutRect> c);

    // Outside 0 .. count-1 nothing; else the axis's fraction, clamped to 0..1 (below 0: 0);
    // with isRefresh the mesh is rebuilt at the next UI update.
    void SetPercentage(int index, float percent, bool isRefresh);
    // The fraction of axis `index` (0 without an entry or outside the list).
    float GetPercentage(int index) const;

    engine::Color FillColor() const { return _fillColor; }
    void set_FillColor(engine::Color c);
    engine::Color frameColor() const { return _frameColor; }
    void set_frameColor(engine::Color c);
    float frameWidth() const { return _frameWidth; }
    void set_frameWidth(float w);

    // The mesh fill (also what the UI rebuild runs).
    void PopulateMesh(engine::VertexBuilder& vb) { OnPopulateMesh(vb); }

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UIRadarDrawView>(new UIRadarDrawView(*this));
    }
    void RemapReferences(const engine::CopyMap& map) override;

    static void RegisterType();
    // Authored references, resolved when the component wakes.
    std::vector<std::weak_ptr<engine::GameObject>> pointObjects;
    std::weak_ptr<engine::GameObject> centerObject;
    void Awake() override;

protected:
    UIRadarDrawView(const UIRadarDrawView& o);
    void OnPopulateMesh(engine::VertexBuilder& vb) override;

private:
    void DrawFrame(engine::VertexBuilder& vb);
    static void AddLine(engine::VertexBuilder& vb, engine::Vector2 p1, engine::Vector2 p2, engine::Color32 color,
        float width);

    engine::Color _fillColor;
    engine::Color _frameColor;
    float _frameWidth = 2;
    std::vector<std::shared_ptr<engine::LayoutRect>> _points;
    std::shared_ptr<engine::LayoutRect> _centerPoint;
    std::unordered_map<const engine::LayoutRect*, float> _percentMap;
    std::vector<engine::UIVertex> _vbo;
    std::vector<int> _indices;
    std::vector<engine::Vector2> _corners;
};

} // namespace tessary
