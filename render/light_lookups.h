#pragma once
// The lookup textures of the per-pixel lighting (gfx/lookup_textures.h), made for the
// paths that sample them when the first of those is set up, each once: registered in the
// renderer and uploaded at once, so that a path set up after the scene's upload has them
// too. -1 when the driver cannot hold one (a volume without 3D textures).

class Renderer;

class LightLookups {
public:
    explicit LightLookups(Renderer& renderer) : renderer_(renderer) {}

    // 32 texels a face edge; on a context that filters cube maps across their faces (ES),
    // the faces as the layers of a 2D array (gfx/texture_cube_layers.h).
    int normalizationCubeMap();
    int attenuationVolume();     // 32^3
    int lightVectorVolume();     // 64^3

private:
    Renderer& renderer_;
    int cube_ = NotMade, attenuation_ = NotMade, lightVector_ = NotMade;
    static constexpr int NotMade = -2;
};
