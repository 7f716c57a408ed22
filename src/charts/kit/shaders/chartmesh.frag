#version 440

layout(location = 0) in vec4 color;
// x: -1 and +1 on a stroke's two long sides, 0 on fills; y: the stroke's half width over its
// one-pixel fringe (1 on fills).
layout(location = 1) in vec2 edge;

layout(location = 0) out vec4 fragColor;

void main()
{
    fragColor = color * clamp((1.0 - abs(edge.x)) * edge.y, 0.0, 1.0);
}
