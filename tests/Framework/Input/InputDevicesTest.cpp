/*
 * Feeds synthetic SDL events and a virtual joystick to InputDevices and checks what its
 * InputHandler then reports. The fixture starts SDL on the dummy video driver, connects to the
 * handler and keeps the latest UserInput in seen and the press codes in presses. A test sends
 * events first and then calls Step, which polls the devices with the current view and so refreshes
 * seen. A released mouse button closes a step and later mouse events wait for the next one, so the
 * number of Step calls matters. The cursor tests at the end need no fixture: they check how raw
 * images become SDL surfaces.
 */
#include "Framework/Code/Common/Input/InputDevices.h"

#include <SDL.h>

#include "../Engine/Services/ServicesTestSupport.h"
#include "Framework/Code/Common/Input/InputContext.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

// SDL without a window: the dummy video driver, synthetic events and virtual joysticks. The
// content folder holds the shipped controls and gamepad files.
class InputDevicesTest : public ::testing::Test
{
protected:
    // The order matters: the driver is chosen before SDL starts, and the config files are in place
    // before the file handler and the devices start. The listeners are connected last, so they
    // miss whatever Init itself may raise.
    void SetUp() override
    {
        // SDL reads this variable while it starts the video subsystem, so setting it after
        // SDL_Init would have no effect.
        env.Override("SDL_VIDEODRIVER", "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER), 0)
            << SDL_GetError();
        FileHandler::Shutdown();
        // The files come from the source tree, so these tests also depend on the shipped bindings:
        // dropping Return or the pad's A button from "menu_accept" there fails tests here.
        for (const char* name : {"default_controls.cfg", "default_gamepads.cfg"}) {
            TempEnvironment::WriteFile(
                env.ContentDir() + "/Config/" + name,
                TempEnvironment::ReadFile(std::string(QRN_SOURCE_DIR) + "/Content/Config/" + name));
        }
        FileHandler::Initialize(env.ContentDir());
        handler = std::make_shared<InputHandler>();
        devices = std::make_unique<InputDevices>(handler);
        devices->Init();
        // The listener gets a reference to live input; the copy lets a test look at a step's
        // result after the handler has moved on.
        connection = handler->GetInputEvent().Connect([this](UserInput& input) { seen = input; });
        pressConnection = handler->GetPressEvent().Connect([this](int32_t code) { presses.push_back(code); });
        // Starting SDL can queue events of its own. They are used up here, so that a later Drain
        // returns answers only for what the test caused.
        Drain();
    }
    // The devices go first, while SDL still runs, because their records hold SDL game controllers.
    // SDL_Quit comes last for the same reason.
    void TearDown() override
    {
        devices.reset();
        handler.reset();
        FileHandler::Shutdown();
        SDL_Quit();
    }

    // Hands every pending SDL event to the devices; the answers of the given type are kept.
    std::vector<bool> Drain(uint32_t type = 0)
    {
        // Type 0 is SDL_FIRSTEVENT, which no real event carries, so a call without an argument
        // handles the whole queue and returns an empty list.
        std::vector<bool> answers;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            const bool answer = devices->HandleEvent(event);
            if (event.type == type)
                answers.push_back(answer);
        }
        return answers;
    }

    // Goes past SDL's queue straight to the devices, so the answer belongs to exactly this event.
    bool Send(SDL_Event event) { return devices->HandleEvent(event); }

    // One poll of 0.02 seconds. It takes the view as it is at that moment, so a test can change
    // the view between steps without sending a new event.
    void Step() { devices->Poll(0.02f, view); }

    TempEnvironment env;
    SystemEvents events;
    std::shared_ptr<InputHandler> handler;
    std::unique_ptr<InputDevices> devices;
    // Window pixels first, then the visible virtual area, both as x, y, width and height. Here
    // each axis scales by 1.5, as 1920 / 1280 and 1080 / 720.
    PointerView view{iRect{0, 0, 1280, 720}, fpRect{0.0f, 0.0f, 1920.0f, 1080.0f}};
    UserInput seen;
    std::vector<int32_t> presses;
    EventConnection connection;
    EventConnection pressConnection;
};

// A pad SDL has no mapping for; the shipped "gamepads.cfg" has a line for it.
int AttachTestPad()
{
    SDL_VirtualJoystickDesc desc{};
    // SDL refuses a description whose version does not match its own.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // With an unknown type SDL makes no mapping by itself, so the pad stays a plain joystick until
    // a mapping line is found for it.
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 6;
    desc.nbuttons = 15;
    // The vendor and product numbers go into the joystick's GUID, by which a mapping line is
    // looked up; changing them here loses the shipped line.
    desc.vendor_id = 0x1209;
    desc.product_id = 0x0001;
    desc.name = "Test Pad";
    // Gives the device index, which the test needs for detaching, or a negative number on failure.
    return SDL_JoystickAttachVirtualEx(&desc);
}

SDL_Event KeyEvent(uint32_t type, SDL_Scancode scancode, uint8_t repeat)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat;
    return event;
}

// The event's own x and y stay 0. The click tests still expect the place of the last motion event,
// so the pointer must not be taken from button events.
SDL_Event MouseButtonEvent(uint32_t type, uint8_t button)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    return event;
}

TEST_F(InputDevicesTest, StartUpPushesTheShippedControls)
{
    InputContext* controls = handler->GetContext("controls");
    ASSERT_NE(controls, nullptr);
    // The handler and the devices share one context object, so a change made through either is
    // seen by both.
    EXPECT_EQ(controls, devices->GetControlsContext().get());
    std::vector<std::string> bindings;
    controls->GetBindings("menu_accept", bindings);
    EXPECT_NE(std::find(bindings.begin(), bindings.end(), "Gamepad.A"), bindings.end());
    std::string text;
    EXPECT_TRUE(handler->GetKeyDisplayName("Key.Return", text));
    EXPECT_FALSE(text.empty());
    // Only some inputs get a display name at start-up: Return has one, the left mouse button does
    // not.
    EXPECT_FALSE(handler->GetKeyDisplayName("Mouse.Left", text));
    EXPECT_TRUE(static_cast<bool>(handler->GetRumbleFunction()));
}

TEST_F(InputDevicesTest, KeyEvents)
{
    EXPECT_FALSE(Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 1))) << "auto-repeat";
    EXPECT_TRUE(presses.empty());
    EXPECT_TRUE(Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION, 0))) << "no key, still handled";
    EXPECT_TRUE(presses.empty());
    EXPECT_TRUE(Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0)));
    Step();
    EXPECT_TRUE(seen.IsPressed("menu_accept"));
    EXPECT_TRUE(Send(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, 0)));
    Step();
    EXPECT_TRUE(seen.IsReleased("menu_accept"));
    // Four events gave one press: the auto-repeat, the scancode without a key and the release
    // raised none.
    EXPECT_EQ(presses, std::vector<int32_t>{FindKeyCode("Key.Return")});
}

TEST_F(InputDevicesTest, MouseEvents)
{
    EXPECT_TRUE(Send(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 2)));
    EXPECT_FALSE(Send(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 6)));
    // Button 2 is the middle one and has key code 103. Button 6 has no key, so it is refused and
    // adds nothing to the list.
    EXPECT_EQ(presses, std::vector<int32_t>{103});
    // A button press sets the timer to 5 seconds; the single step of 0.02 below leaves 4.98.
    EXPECT_EQ(devices->GetMouseActivityTimer(), 5.0f);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 3;
    EXPECT_TRUE(Send(wheel));
    Step();
    EXPECT_EQ(seen.wheel, 3.0f);
    // Axis 3 is the wheel. It holds the turn of one step only, so the handler's own value is
    // cleared while the copy in seen keeps the 3.
    EXPECT_EQ(handler->GetUserInput().axes[3], 0.0f) << "back to 0 after the step";
    EXPECT_FLOAT_EQ(devices->GetMouseActivityTimer(), 4.98f);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 640;
    motion.motion.y = 360;
    EXPECT_TRUE(Send(motion));
    Step();
    // The middle of the window lands in the middle of the virtual area: 640 / 1280 * 1920 = 960
    // and 360 / 720 * 1080 = 540.
    EXPECT_EQ(seen.pointerX, 960.0f);
    EXPECT_EQ(seen.pointerY, 540.0f);
    EXPECT_TRUE(seen.hover);

    motion.motion.x = -50;
    motion.motion.y = 2000;
    Send(motion);
    // Set after the motion was sent, yet it counts, because pixels are mapped in the poll. Pixel
    // 2000 would map to 2000 / 720 * 1080 = 3000 and is held at the bottom edge, 1080.
    view.visible = fpRect{100.0f, 0.0f, 1720.0f, 1080.0f};
    Step();
    EXPECT_EQ(seen.pointerX, 100.0f) << "left of the view: its left edge";
    EXPECT_EQ(seen.pointerY, 1080.0f);
}

SDL_Event MotionEvent(int32_t x, int32_t y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// A view without pixels on an axis (none set up yet, or a window shrunk to nothing) puts the
// pointer at its visible start on that axis; the other axis maps as usual.
TEST_F(InputDevicesTest, AViewWithoutPixelsGivesItsVisibleStartNotNaN)
{
    struct Case
    {
        const char* what;
        PointerView view;
        // The virtual pointer expected for the one motion sent before the loop.
        float x, y;
    };
    // The axis that still has pixels shows the normal mapping: without width, y is 20 + 360 / 720
    // * 1080 = 560; without height, x is 10 + 640 / 1280 * 1920 = 970. Dividing by a side of 0
    // would give infinity or NaN instead.
    const Case cases[] = {
        {"no view at all", PointerView{}, 0.0f, 0.0f},
        {"no width", {iRect{100, 0, 0, 720}, fpRect{10.0f, 20.0f, 1920.0f, 1080.0f}}, 10.0f, 560.0f},
        {"no height", {iRect{0, 50, 1280, 0}, fpRect{10.0f, 20.0f, 1920.0f, 1080.0f}}, 970.0f, 20.0f},
        {"negative sides", {iRect{0, 0, -1280, -720}, fpRect{10.0f, 20.0f, 1920.0f, 1080.0f}}, 10.0f, 20.0f},
    };
    // One motion serves all cases: the devices keep the window pixels and map them anew with the
    // view of each poll.
    Send(MotionEvent(640, 360));
    for (const Case& c : cases) {
        view = c.view;
        Step();
        EXPECT_EQ(seen.pointerX, c.x) << c.what;
        EXPECT_EQ(seen.pointerY, c.y) << c.what;
    }
}

// Window pixels of the 1280 x 720 view and the virtual point each lands on.
struct Place
{
    int32_t x, y;
    float viewX, viewY;
};
// The fixture's view scales by 1.5, so 400, 200 becomes 600, 300. The results are whole numbers,
// which lets the tests compare floats exactly.
constexpr Place kGate{100, 100, 150.0f, 150.0f};
constexpr Place kStart{400, 200, 600.0f, 300.0f};
constexpr Place kMiddle{640, 400, 960.0f, 600.0f};

// All events of a frame arrive before the first step. Each release ends a step, and what follows
// it is held for the next, so a tap is reported together with the place where it happened.
TEST_F(InputDevicesTest, AClickIsTakenWhereItEndedWhateverTheMouseDoesLaterInTheFrame)
{
    struct Seen
    {
        bool tapped;
        Place at;
    };
    struct Case
    {
        const char* name;
        std::vector<SDL_Event> frame;
        // What each successive Step must report. The last entry is without a tap, which proves
        // that a tap lasts one step and that nothing is left over for the next case.
        std::vector<Seen> steps;
    };
    const SDL_Event down = MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 1);
    const SDL_Event up = MouseButtonEvent(SDL_MOUSEBUTTONUP, 1);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    // In the second case step 0 takes the move to kGate and the first click. Step 1 takes the
    // moves to kMiddle and kStart and the second click, so kMiddle is never seen there. Step 2
    // takes the last move.
    const Case cases[] = {
        {"a click, then the pointer moves away",
         {MotionEvent(kGate.x, kGate.y), down, up, MotionEvent(kMiddle.x, kMiddle.y)},
         {{true, kGate}, {false, kMiddle}}},
        {"two clicks and the moves between them",
         {MotionEvent(kGate.x, kGate.y), down, up, MotionEvent(kMiddle.x, kMiddle.y), MotionEvent(kStart.x, kStart.y),
          down, up, MotionEvent(kMiddle.x, kMiddle.y)},
         {{true, kGate}, {true, kStart}, {false, kMiddle}}},
        {"a wheel turn after a click",
         {MotionEvent(kStart.x, kStart.y), down, up, wheel, MotionEvent(kGate.x, kGate.y)},
         {{true, kStart}, {false, kGate}}},
        {"moves before a click",
         {MotionEvent(kGate.x, kGate.y), MotionEvent(kStart.x, kStart.y), down, up},
         {{true, kStart}, {false, kStart}}},
    };
    for (const Case& c : cases) {
        // An event that has to wait is still answered true at once; the answer says it is an
        // input, not that it has taken effect.
        for (const SDL_Event& event : c.frame)
            EXPECT_TRUE(Send(event)) << c.name;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            Step();
            const ::testing::Message where = ::testing::Message() << c.name << ", step " << i;
            EXPECT_EQ(seen.tapped, c.steps[i].tapped) << where;
            EXPECT_EQ(seen.pointerX, c.steps[i].at.viewX) << where;
            EXPECT_EQ(seen.pointerY, c.steps[i].at.viewY) << where;
        }
    }
    // The wheel turn came in the step after its click.
    Send(MotionEvent(kStart.x, kStart.y));
    Send(down);
    Send(up);
    Send(wheel);
    Step();
    EXPECT_EQ(seen.wheel, 0.0f);
    Step();
    EXPECT_EQ(seen.wheel, 2.0f);
}

TEST_F(InputDevicesTest, AButtonLetGoEndsTheStepsPointerAndFramesKeepTheirOrder)
{
    const SDL_Event down = MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 1);
    const SDL_Event up = MouseButtonEvent(SDL_MOUSEBUTTONUP, 1);
    // A drag let go at the gate: the release is seen there, the move after it a step later.
    Send(MotionEvent(kStart.x, kStart.y));
    Send(down);
    // A press alone does not hold anything back; only the release closes a step.
    Step();
    EXPECT_TRUE(seen.pointerPressed);
    Send(MotionEvent(kGate.x, kGate.y));
    Send(up);
    // Arrives after the release, so it must not shift the place where the drag ended.
    Send(MotionEvent(kMiddle.x, kMiddle.y));
    Step();
    EXPECT_TRUE(seen.pointerReleased);
    EXPECT_EQ(seen.pointerX, kGate.viewX);

    // Three clicks in a frame with one step: the next frame's move comes after the last of them.
    for (const Place& place : {kGate, kStart, kGate}) {
        // In the first round the held move to kMiddle still comes before these events; the move to
        // kGate then replaces it ahead of the click.
        Send(MotionEvent(place.x, place.y));
        Send(down);
        Send(up);
    }
    Step();
    EXPECT_TRUE(seen.tapped);
    EXPECT_EQ(seen.pointerX, kGate.viewX);
    // Two clicks are still waiting, so this move has to queue behind them. Taken at once, it would
    // pull their taps to kMiddle.
    Send(MotionEvent(kMiddle.x, kMiddle.y));
    for (const Place& place : {kStart, kGate}) {
        Step();
        EXPECT_TRUE(seen.tapped) << place.viewX;
        EXPECT_EQ(seen.pointerX, place.viewX);
    }
    Step();
    EXPECT_FALSE(seen.tapped);
    EXPECT_EQ(seen.pointerX, kMiddle.viewX);

    // An unknown button is held back in order too, and still not an input.
    Send(MotionEvent(kGate.x, kGate.y));
    Send(down);
    Send(up);
    // Whether a button is an input is answered straight away from its number, even while the event
    // itself waits.
    EXPECT_FALSE(Send(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 6)));
    EXPECT_TRUE(Send(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 3)));
    // The right button's press event waits along with the button, so the last code raised is still
    // the left one.
    EXPECT_EQ(presses.back(), FindKeyCode("Mouse.Left"));
    // The poll reports the click and then hands on the events held behind it, so the right press
    // has been raised when Step returns.
    Step();
    EXPECT_EQ(presses.back(), FindKeyCode("Mouse.Right")) << "the right button went down in the next step";
}

TEST_F(InputDevicesTest, DeviceKindFollowsTheDeviceUsedAndFocusIsHandled)
{
    // Start from another kind, or the switch back to mouse and keyboard would not show.
    handler->SetDeviceKind(DeviceKind::GamepadXbox);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // The switch happens while the event is handled, without a step, and even for a motion to 0,
    // 0.
    EXPECT_TRUE(Send(motion));
    EXPECT_EQ(handler->GetUserInput().deviceKind, DeviceKind::MouseAndKeyboard);

    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(Send(window));
    window.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_TRUE(Send(window));
    window.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_FALSE(Send(window));
    SDL_Event other{};
    other.type = SDL_USEREVENT;
    EXPECT_FALSE(Send(other));
}

// Follows one pad through its life: refused without a mapping line, opened with it, used by button
// and stick, then detached. Each stage relies on the state left by the one before.
TEST_F(InputDevicesTest, VirtualJoystickIsOpenedByItsMappingLine)
{
    int32_t connected = 0;
    int32_t disconnected = 0;
    auto c1 = events.ControllerConnected.Connect([&] { ++connected; });
    auto c2 = events.ControllerDisconnected.Connect([&] { ++disconnected; });

    // Not a controller to SDL, and without its line nothing is opened.
    const auto mappings = std::make_shared<ConfigFile>("gamepads.cfg");
    // Nothing is loaded into this ConfigFile here, so the pad's line is not found and its added
    // event is answered false.
    devices->SetGamepadMappings(mappings);
    int index = AttachTestPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_EQ(Drain(SDL_JOYDEVICEADDED), std::vector<bool>{false});
    EXPECT_TRUE(devices->Controllers().empty());
    // The pad has to go and come back, because opening is tried when SDL reports a device as
    // added. The Drain after it uses up the removal event, so it cannot mix with the next stage.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    Drain();

    // Must come before the pad is attached again, so that the line is there when the added event
    // is handled.
    devices->LoadGamepadMappings();
    index = AttachTestPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_EQ(Drain(SDL_JOYDEVICEADDED), std::vector<bool>{true});
    ASSERT_EQ(devices->Controllers().size(), 1u);
    // The key of the map is the joystick's instance id, the number a removal event carries, and
    // not the device index used for attaching and detaching.
    const int32_t id = devices->Controllers().begin()->first;
    // A copy, since the map drops its record when the pad is detached.
    const ControllerRecord record = devices->Controllers().begin()->second;
    EXPECT_EQ(record.kind, DeviceKind::GamepadGeneric);
    EXPECT_EQ(devices->GetActiveController(), id);
    EXPECT_EQ(connected, 1);
    // A GUID has 16 bytes, written as two hex digits each.
    EXPECT_EQ(GetJoystickGuid(SDL_GameControllerGetJoystick(record.controller)).size(), 32u);

    // A resting pad keeps the keyboard's kind: the shipped dead zones cover it.
    SDL_JoystickUpdate();
    Drain();
    Step();
    EXPECT_EQ(seen.deviceKind, DeviceKind::MouseAndKeyboard);

    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(record.controller);
    // Setting a virtual button only stores its state; SDL_JoystickUpdate turns it into events, so
    // without that call Drain would find nothing.
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, 0, 1), 0);
    SDL_JoystickUpdate();
    // SDL can queue a plain joystick event for the same press as well; only the answer to the
    // controller event is compared.
    EXPECT_EQ(Drain(SDL_CONTROLLERBUTTONDOWN), std::vector<bool>{true});
    Step();
    EXPECT_EQ(seen.deviceKind, DeviceKind::GamepadGeneric);
    EXPECT_TRUE(seen.IsPressed("menu_accept"));
    EXPECT_TRUE(seen.IsPressed("activate"));
    // Two actions are bound to the button, but the press event belongs to the input and is raised
    // once.
    EXPECT_EQ(presses, std::vector<int32_t>{kKeyGamepadA});
    // No new event was sent, so the action stays down only because the poll reads the pad's state.
    Step();
    EXPECT_TRUE(seen.IsDown("menu_accept")) << "the poll reports the held button";
    EXPECT_FALSE(seen.IsPressed("menu_accept"));

    // The stick past its dead zone presses its direction.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, 0, 32767), 0);
    SDL_JoystickUpdate();
    Drain();
    Step();
    EXPECT_TRUE(seen.IsPressed("move_right"));

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    EXPECT_EQ(Drain(SDL_JOYDEVICEREMOVED), std::vector<bool>{true});
    EXPECT_TRUE(devices->Controllers().empty());
    EXPECT_EQ(disconnected, 1);
    // The id is not reset on removal, so code that uses the active controller must be ready to
    // find no record for it.
    EXPECT_EQ(devices->GetActiveController(), id) << "left pointing at no record";
    // Both ways to rumble are tried with no pad left. There is no result to compare; the calls
    // just have to return.
    handler->GetRumbleFunction()(1.0f, 0.5f);
    devices->Rumble(1.0f, 0.5f);
    SDL_Event removed{};
    removed.type = SDL_JOYDEVICEREMOVED;
    removed.jdevice.which = id;
    EXPECT_FALSE(Send(removed)) << "no record any more";
}

TEST(CursorTest, CursorSurfacesAreRgbaOfEightBitChannels)
{
    struct Case
    {
        int32_t channels;
        std::vector<uint8_t> pixel;
        std::vector<uint8_t> rgba;
    };
    // Grey is spread over red, green and blue, and alpha is 255 where the image has none. With two
    // channels the second is alpha, so 7, 9 gives 7, 7, 7, 9.
    const Case cases[] = {{1, {7}, {7, 7, 7, 255}},
                          {2, {7, 9}, {7, 7, 7, 9}},
                          {3, {1, 2, 3}, {1, 2, 3, 255}},
                          {4, {1, 2, 3, 4}, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        // Two by one pixels, both the same.
        std::vector<uint8_t> pixels = c.pixel;
        // A second pixel shows a wrong step through the source, which a single pixel would hide.
        pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        // The caller supplies this buffer, and here it lives until after the surface is freed.
        std::vector<uint8_t> rgba;
        SDL_Surface* surface = MakeCursorSurface(2, 1, c.channels, pixels.data(), rgba);
        ASSERT_NE(surface, nullptr) << c.channels;
        EXPECT_EQ(surface->format->BitsPerPixel, 32) << c.channels;
        // Two pixels of 4 bytes without padding, so the second pixel starts at byte 4.
        EXPECT_EQ(surface->pitch, 8);
        const auto* bytes = static_cast<const uint8_t*>(surface->pixels);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), c.rgba) << c.channels;
        EXPECT_EQ(std::vector<uint8_t>(bytes + 4, bytes + 8), c.rgba) << c.channels;
        Uint8 r, g, b, a;
        // The checks above look at the bytes in memory; this one reads the pixel through the
        // format's masks, which have to fit the machine's byte order.
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(bytes), surface->format, &r, &g, &b, &a);
        EXPECT_EQ((std::vector<uint8_t>{r, g, b, a}), c.rgba) << c.channels;
        SDL_FreeSurface(surface);
    }
}

TEST(CursorTest, OversizedOrEmptyImagesGiveNone)
{
    // Large enough for the biggest case, 65 by 65 with 4 channels, so a refusal comes from the
    // size and not from a lack of data.
    const std::vector<uint8_t> pixels(65 * 65 * 4, 255);
    std::vector<uint8_t> rgba;
    struct Case
    {
        int32_t width, height, channels;
        bool made;
    };
    // The limit is 64 on each side: 64 by 64 passes, and one side of 65 is enough to fail. Channel
    // counts outside 1 to 4 are refused as well.
    const Case cases[] = {{65, 65, 4, false}, {65, 1, 4, false}, {1, 65, 4, false}, {64, 64, 4, true},
                          {0, 5, 4, false},   {5, 5, 0, false},  {5, 5, 5, false}};
    for (const Case& c : cases) {
        SDL_Surface* surface = MakeCursorSurface(c.width, c.height, c.channels, pixels.data(), rgba);
        EXPECT_EQ(surface != nullptr, c.made) << c.width << "x" << c.height << "x" << c.channels;
        // SDL_FreeSurface accepts null, so the refused cases need no branch.
        SDL_FreeSurface(surface);
    }
    EXPECT_EQ(MakeCursorSurface(4, 4, 4, nullptr, rgba), nullptr);
    EXPECT_EQ(CreateColorCursor(65, 65, 4, pixels.data(), 13, 11), nullptr);
}

} // namespace
} // namespace qrn
