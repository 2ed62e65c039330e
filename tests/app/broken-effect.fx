// An effect whose pass 0 vertex shader does not compile: it reads a matrix that
// is not declared. The program must show the compiler's listing.
float4x4 matWorldViewProj;

technique TStandard
{
    pass 0
    {
        VertexShader = <<<
            void main()
            {
                gl_Position = matUndeclared * in_POSITION0;
            }
        >>>;
        PixelShader = <<<
            void main() { out_COLOR0 = vec4(1.0); }
        >>>;
    }
}
