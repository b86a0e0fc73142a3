#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/IIndicator.h"

namespace qrn {

class AssetHandler;
class Indicator;
class PlatformComponents;
class PrimitiveBatch;
class QuadBatch;
class SystemComponents;
struct FrameParams;
struct RenderContext;

// Puts the shared QuadBatch and PrimitiveBatch into the context.
void PrepareRenderContext(RenderContext& context);

// The engine services from start-up to shutdown, and one step and one view of the
// current game state.
namespace System {

using IndicatorFactory = qrn::IndicatorFactory;

// No update advances the game by more than this.
constexpr float kMaxStepSeconds = 0.1f;

// Declares the system settings, reads the declaration files and the stored values. Runs once.
void DeclareSystemSettings();
void Initialize();
void Update(float step);
void Render(RenderContext& context);
void Shutdown();

void UpdateIndicators(const FrameParams& params);
void SetIndicatorFactory(IndicatorFactory factory);
const IndicatorFactory& GetIndicatorFactory();
// The factory the text layout uses to embed button prompts.
std::shared_ptr<Indicator> CreateIndicator(const std::string& action, int32_t heightLimit);
size_t GetIndicatorReferenceCount();

// "2.5.2.1": the four build version numbers.
const std::string& GetBuildVersionText();
void GetBuildVersion(int32_t out[4]);

double GetRunningTime();
void ResetRunningTime();

// Set by game states while they load.
bool IsLoading();
void SetLoading(bool loading);

SystemComponents* GetSystemComponents();
AssetHandler* GetAssetHandler();
QuadBatch* GetQuadBatch();
PrimitiveBatch* GetPrimitiveBatch();

void SetPlatformComponents(std::shared_ptr<PlatformComponents> components);
PlatformComponents* GetPlatformComponents();

} // namespace System

} // namespace qrn
