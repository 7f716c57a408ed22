#version 440

layout(location = 0) in vec4 vertexCoord;
layout(location = 1) in vec4 vertexColor;
layout(location = 2) in vec2 vertexEdge;

layout(location = 0) out vec4 color;
layout(location = 1) out vec2 edge;

layout(std140, binding = 0) uniform buf {
    mat4 matrix;
    float opacity;
};

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    gl_Position = matrix * vertexCoord;
    color = vertexColor * opacity;
    edge = vertexEdge;
}
