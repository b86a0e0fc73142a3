#pragma once
// A bare SDL window with an OpenGL context for the benchmarks that draw, the file layer over a
// temporary folder holding the shader stages, and the vertex-buffer pool. Aborts without a
// display: run such benchmarks under Xvfb.
#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "bench/ContentFolder.h"

namespace qrn::bench {

struct GlWindow
{
    GlWindow(const std::string& name, int width, int height)
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::temp_directory_path() / ("qrn_bench_" + name);
        fs::create_directories(root);
        fs::copy(ContentFolder() / "Shaders", root / "Shaders",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        FileHandler::Initialize(root.string());
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            std::abort();
        window = SDL_CreateWindow(name.c_str(), 0, 0, width, height, SDL_WINDOW_OPENGL);
        gl = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        if (gl == nullptr || glewInit() != GLEW_OK)
            std::abort();
        VertexBufferPool::Init();
    }

    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
};

} // namespace qrn::bench
