// The one effect of the scene. Every draw goes through technique TStandard:
// pass 0 draws lines and panels given in scene coordinates, pass 3 the overlay
// image given in clip space, pass 8 the sphere marker. The other passes are never
// begun; they only keep the pass numbers in place and draw nothing.
//
// Matrices arrive as D3DX row-vector matrices, so `matrix * v` below is the
// row-vector product v * matrix.

float4x4 matWorldViewProj;   // scene -> clip
float4x4 matWorldView;       // scene -> view
float4x4 matWorld;           // scene turned by the camera's yaw and pitch
float4x4 matViewProj;        // turned scene -> clip
float4x4 matInvWorldView;    // view -> scene
float4   eyePosition;        // eye in scene coordinates (x, y, z; w undefined)
texture  baseTexture;        // the overlay image

technique TStandard
{
    // Lines and panels: scene position, vertex colour.
    pass 0
    {
        VertexShader = <<<
            out vec4 vColor;
            void main()
            {
                gl_Position = matWorldViewProj * in_POSITION0;
                vColor = in_COLOR0;
            }
        >>>;
        PixelShader = <<<
            in vec4 vColor;
            void main() { out_COLOR0 = vColor; }
        >>>;
    }

    pass 1 { VertexShader = <<< void main() { gl_Position = vec4(0.0); } >>>;
             PixelShader  = <<< void main() { out_COLOR0 = vec4(0.0); } >>>; }
    pass 2 { VertexShader = <<< void main() { gl_Position = vec4(0.0); } >>>;
             PixelShader  = <<< void main() { out_COLOR0 = vec4(0.0); } >>>; }

    // The overlay: the position is already in clip space, the colour is the
    // image's texel at texCoord0.
    pass 3
    {
        VertexShader = <<<
            out vec2 vTexCoord;
            void main()
            {
                gl_Position = in_POSITION0;
                vTexCoord = in_TEXCOORD0;
            }
        >>>;
        PixelShader = <<<
            in vec2 vTexCoord;
            void main() { out_COLOR0 = texture(baseTexture, vTexCoord); }
        >>>;
    }

    pass 4 { VertexShader = <<< void main() { gl_Position = vec4(0.0); } >>>;
             PixelShader  = <<< void main() { out_COLOR0 = vec4(0.0); } >>>; }
    pass 5 { VertexShader = <<< void main() { gl_Position = vec4(0.0); } >>>;
             PixelShader  = <<< void main() { out_COLOR0 = vec4(0.0); } >>>; }
    pass 6 { VertexShader = <<< void main() { gl_Position = vec4(0.0); } >>>;
             PixelShader  = <<< void main() { out_COLOR0 = vec4(0.0); } >>>; }
    pass 7 { VertexShader = <<< void main() { gl_Position = vec4(0.0); } >>>;
             PixelShader  = <<< void main() { out_COLOR0 = vec4(0.0); } >>>; }

    // The sphere marker: a translucent shaded ball. All four corners carry the
    // ball's centre (w = its radius); each is moved from the centre by its
    // texCoord0 offset in view space, so the quad always faces the eye. The pixel
    // shader keeps the unit circle of texCoord1, lights the ball's front half and
    // writes that half's depth, so lines through the ball are hidden behind its
    // surface only.
    pass 8
    {
        VertexShader = <<<
            out vec4 vColor;
            out vec2 vDisc;         // place on the disc, -1 .. 1, y up
            out vec4 vClip;         // clip position of this point of the quad
            out vec4 vClipPerUnit;  // change of the clip position per view unit towards the eye
            out float vRadius;
            void main()
            {
                vec4 centre = matWorldView * vec4(in_POSITION0.xyz, 1.0);
                vec4 corner = centre + vec4(in_TEXCOORD0, 0.0, 0.0);
                // view -> clip is the inverse world-view followed by world-view-projection.
                vClip = matWorldViewProj * (matInvWorldView * corner);
                vClipPerUnit = matWorldViewProj * (matInvWorldView * vec4(0.0, 0.0, 1.0, 0.0));
                gl_Position = vClip;
                vColor = in_COLOR0;
                vDisc = vec2(in_TEXCOORD1.x * 2.0 - 1.0, 1.0 - in_TEXCOORD1.y * 2.0);
                vRadius = in_POSITION0.w;
            }
        >>>;
        PixelShader = <<<
            in vec4 vColor;
            in vec2 vDisc;
            in vec4 vClip;
            in vec4 vClipPerUnit;
            in float vRadius;
            void main()
            {
                float r2 = dot(vDisc, vDisc);
                if (r2 > 1.0) discard;
                vec3 normal = vec3(vDisc, sqrt(1.0 - r2));   // view space, towards the eye

                const vec3 toLight = normalize(vec3(-0.45, 0.65, 0.6));
                float diffuse = max(dot(normal, toLight), 0.0);
                float highlight = pow(max(dot(reflect(-toLight, normal), vec3(0.0, 0.0, 1.0)), 0.0), 24.0);
                vec3 colour = vColor.rgb * (0.25 + 0.75 * diffuse) + vec3(0.7) * highlight;

                // Thicker towards the rim, like a glass ball; a soft one-pixel edge.
                float rim = 1.0 - normal.z;
                float edge = clamp((1.0 - r2) / max(fwidth(r2), 1e-6), 0.0, 1.0);
                float alpha = clamp(vColor.a * (0.7 + 0.8 * rim) + 0.5 * highlight, 0.0, 1.0) * edge;
                out_COLOR0 = vec4(colour, alpha);

                vec4 surface = vClip + vClipPerUnit * (normal.z * vRadius);
                gl_FragDepth = surface.z / surface.w;
            }
        >>>;
    }
}
