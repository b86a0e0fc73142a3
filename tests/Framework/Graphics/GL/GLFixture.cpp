/*
 * Runs one hidden display, window and OpenGL context for the whole test process and gives each
 * test fresh batches and a fresh view on top of them. The first GLTest::SetUp starts the session
 * through StartWindow; later calls reuse its stored result, whether it succeeded or failed. All
 * session state sits in one static object, which a global test environment takes down after the
 * last test. Within a test, BeginFrame must come before drawing, and the pixel readers look at the
 * frame without it ever being swapped to the screen.
 */
#include "tests/Framework/Graphics/GL/GLFixture.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "Framework/Code/Common/Graphics/OGLShader.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "tests/Support/SoftwareGL.h"

extern char** environ;

// The X11 and D-Bus libraries keep allocations until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libGL.so\nleak:_dri.so\n"
           "leak:libgallium\nleak:libLLVM\nleak:libSDL2\n";
}

// The sanitizer runtime's __tls_get_addr hook can take a block of the GL driver's thread-local
// storage for an old glibc's and read past it; the leak check's tracer then crashes at exit.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace qrn::gltest {

namespace {

namespace fs = std::filesystem;

// A field keeps its default until its step has succeeded, and StopSession reads these defaults to
// see what there is to release, so a start that broke off half-way can still be taken down.
struct Session
{
    bool tried = false;
    bool ready = false;
    std::string why;
    pid_t xvfb = -1;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    fs::path root;
};

Session& TheSession()
{
    static Session session;
    return session;
}

// Xvfb picks a free display itself and reports its number on fd 3.
bool StartXvfb(Session& s)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // The actions run in the child in this order: its output is silenced, then the pipe's write
    // end becomes descriptor 3, the number given after -displayfd.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    // These pointers refer into the strings of argv, which must stay unchanged until the spawn;
    // the list has to end with a null pointer.
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    const int spawned = posix_spawnp(&s.xvfb, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read below would not see end of file if Xvfb
    // exits early and would sit out the whole timeout.
    close(fds[1]);
    // posix_spawnp returns an error number rather than -1, and the pid is not to be relied on
    // after a failure, so it is set back to mean no child.
    if (spawned != 0) {
        close(fds[0]);
        s.xvfb = -1;
        return false;
    }
    std::string number;
    pollfd poll_fd{fds[0], POLLIN, 0};
    char c = 0;
    // Collects digits up to the newline, waiting at most 10 seconds for each byte; a timeout, end
    // of file or read error also ends the loop. Reading "99" and a newline gives the display
    // ":99".
    while (poll(&poll_fd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // The pid stays set here, so StopSession still ends a server that never reported a display.
    if (number.empty())
        return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

// Releases in the reverse order of the start: GL objects while the context is still current, then
// the context, the window and SDL, and only then the X server they talk to.
void StopSession()
{
    Session& s = TheSession();
    if (s.context != nullptr) {
        VertexBufferPool::Shutdown();
        OGLShader::ReleaseUnused();
        SDL_GL_DeleteContext(s.context);
    }
    if (s.window != nullptr)
        SDL_DestroyWindow(s.window);
    SDL_Quit();
    // The test also guards kill itself, since a pid of -1 would signal every process the user may
    // signal.
    if (s.xvfb > 0) {
        kill(s.xvfb, SIGTERM);
        // Waiting reaps the child, so no zombie is left behind.
        waitpid(s.xvfb, nullptr, 0);
    }
    FileHandler::Shutdown();
    if (!s.root.empty())
        fs::remove_all(s.root);
}

class SessionEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { StopSession(); }
};

} // namespace

bool StartWindow(std::string& why)
{
    Session& s = TheSession();
    if (!s.tried) {
        // Set before the work starts, so a failed start is not repeated for each test; they all
        // get the same reason.
        s.tried = true;
        ::testing::AddGlobalTestEnvironment(new SessionEnvironment);
        // The process id keeps test programs running side by side out of each other's folder;
        // remove_all clears what an earlier process with the same id may have left.
        s.root = fs::temp_directory_path() / ("qrn_gl_test_" + std::to_string(getpid()));
        fs::remove_all(s.root);
        fs::create_directories(s.root / "Shaders");
        fs::copy(fs::path(QRN_SOURCE_DIR) / "Content" / "Shaders", s.root / "Shaders",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The environment has to be complete before SDL and the GL driver are loaded, as they read
        // it when they start.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // Mesa writes its shader cache from a thread of its own that can still be ending at exit,
        // where the leak check's tracer then crashes on it.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        // Kept loaded to the end, so leak reports can name it (see SoftwareGL.h).
        const std::string driver = testing::SoftwareDriverPath();
        if (!driver.empty())
            dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The window is on a display of its own, and SDL stays off the desktop's session bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (s.root / "no_session_bus").string()).c_str(), 1);
        if (!StartXvfb(s)) {
            s.why = "Xvfb is missing or no display could be started";
        } else if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            s.why = std::string("SDL: ") + SDL_GetError();
        } else {
            // SDL applies these attributes when the window and context are created, so they must
            // come first.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            s.window = SDL_CreateWindow("gl test", 0, 0, kWindowWidth, kWindowHeight, SDL_WINDOW_OPENGL);
            s.context = s.window != nullptr ? SDL_GL_CreateContext(s.window) : nullptr;
            // The order of the conditions counts: glewInit needs the current context, and the
            // version flag is only filled in by glewInit.
            if (s.context == nullptr || glewInit() != GLEW_OK || !GLEW_VERSION_2_1)
                s.why = std::string("no OpenGL 2.1 context: ") + SDL_GetError();
            else
                s.ready = true;
        }
        // These two run after a failed start as well, because they stand outside the chain above.
        RecordMainThread();
        FileHandler::Initialize(s.root.string());
    }
    why = s.why;
    return s.ready;
}

const fs::path& ContentRoot()
{
    return TheSession().root;
}

void WriteContent(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const fs::path path = ContentRoot() / name;
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the rescan.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    FileHandler::ScanBundle();
}

void GLTest::SetUp()
{
    std::string why;
    // The skip leaves only this function. A derived SetUp goes on and must ask IsSkipped before it
    // uses the batches, which are still null.
    if (!StartWindow(why))
        GTEST_SKIP() << why;
    if (!VertexBufferPool::IsInitialized())
        VertexBufferPool::Init();
    InitScreenViews();
    ScreenView& view = GetScreenViews()[0];
    view.windowWidth = kWindowWidth;
    view.windowHeight = kWindowHeight;
    view.width = kWindowWidth;
    view.height = kWindowHeight;
    view.virtualWidth = 1920;
    view.virtualHeight = 1080;
    view.scaleMode = 1;
    // Computes the scale from the sizes set above, so it must follow them; the projection below
    // uses the resulting visible area.
    ScreenView::UpdateScale(view);
    quads = std::make_unique<QuadBatch>(2047);
    primitives = std::make_unique<PrimitiveBatch>();
    ViewProjection projection;
    ViewProjection::SetOrthographic(view.visibleArea, projection, Matrix4::Identity(), -kScreenDepthUnits,
                                    kScreenDepthUnits, true);
    quads->viewProjection = projection;
    primitives->viewProjection = projection;
}

void GLTest::TearDown()
{
    quads.reset();
    primitives.reset();
    GetScreenViews().clear();
    VertexBufferPool::Recycle();
}

void GLTest::BeginFrame(uint8_t r, uint8_t g, uint8_t b)
{
    ScreenView::Bind(GetScreenViews()[0]);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    // glClear obeys the write masks, so a channel masked off by an earlier draw would keep its old
    // contents.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // As the frame loop does: a batch may have left depth writes off, which would keep the old depth.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Rgb GLTest::Pixel(int x, int y) const
{
    glFinish();
    uint8_t rgba[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom: y = 0 reads row 719.
    glReadPixels(x, kWindowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

Rgb GLTest::PixelAt(float virtualX, float virtualY) const
{
    const ScreenView& view = GetScreenViews()[0];
    // The casts drop the fraction: at a scale of 2/3 with no offset, the design point (100, 100)
    // reads pixel (66, 66).
    return Pixel(static_cast<int>(virtualX * view.scale + view.offsetX),
                 static_cast<int>(virtualY * view.scale + view.offsetY));
}

std::shared_ptr<DynamicTexture> FlatTexture(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
    TextureSampling nearest;
    nearest.filter = 0;
    return DynamicTexture::Create(0, iVector2(w, h), nearest, rgba.data());
}

void GLTest::ExpectNear(const Rgb& got, const Rgb& want, int tolerance, const std::string& what)
{
    // Each channel is a separate, non-fatal check, so one wrong colour can report up to three
    // failures, each with both full colours.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << ": got (" << got[0] << ", " << got[1] << ", " << got[2]
                                                << "), want (" << want[0] << ", " << want[1] << ", " << want[2] << ")";
}

} // namespace qrn::gltest
