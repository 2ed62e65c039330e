float4 a;
/* open
technique T { pass 0 { VertexShader = <<<v>>>; } }
