#pragma once

#include "Engine/UI/Base/Geometry.h"

#include <vector>

namespace Engine::UI {

// A painter's transforms: each pushed one composes with the current one, and popping never removes
// the identity at the bottom. Device maps logical pixels to device pixels (the pixel scale on top).
class TransformStack {
public:
    explicit TransformStack(float pixelScale = 1.0f) : _pixelScale(pixelScale) {}

    void Push(const Transform2D& transform) { _stack.push_back(_stack.back() * transform); }
    void Pop() {
        if (_stack.size() > 1)
            _stack.pop_back();
    }
    // In logical pixels, without the pixel scale.
    const Transform2D& Current() const { return _stack.back(); }
    Transform2D Device() const { return Transform2D::Scaling(_pixelScale) * _stack.back(); }

    void SetPixelScale(float scale) { _pixelScale = scale; }
    float PixelScale() const { return _pixelScale; }

private:
    float _pixelScale;
    std::vector<Transform2D> _stack{Transform2D{}};
};

} // namespace Engine::UI
