technique T {
 pass 1 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; }
 pass 1 { VertexShader = <<<v
