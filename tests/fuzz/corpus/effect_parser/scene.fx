// A small effect in the program's shape.
float4x4 matWorldViewProj;
float4   eyePosition;
texture  baseTexture;

glsl <<<
vec4 Opaque(vec4 c) { return vec4(c.rgb, 1.0); }
>>>;

technique TStandard
{
    pass 0
    {
        VertexShader = <<<
            out vec4 vColor;
            void main() { gl_Position = matWorldViewProj * in_POSITION0; vColor = in_COLOR0; }
        >>>;
        PixelShader = <<<
            in vec4 vColor;
            void main() { out_COLOR0 = vColor; }
        >>>;
    }
    pass 3
    {
        VertexShader = <<< out vec2 uv; void main() { gl_Position = in_POSITION0; uv = in_TEXCOORD0; } >>>;
        PixelShader = <<< in vec2 uv; void main() { out_COLOR0 = texture(baseTexture, uv); } >>>;
    }
}
