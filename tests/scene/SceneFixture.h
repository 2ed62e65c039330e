// A fixture that puts the recording device and effect in the renderer's place,
// creates the process's grid and tracers, and clears the scene's flags, so that
// each test starts from the program's start-up state.
#pragma once

#include <gtest/gtest.h>

#include "Game.h"
#include "KeyboardFeatures.h"
#include "OrbitCamera.h"
#include "RecordingScene.h"
#include "Render.h"
#include "Simulation.h"

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        render.device = &device;
        render.effect = &effect;
        render.width = 640;
        render.height = 480;
        orbitCamera = OrbitCamera{};
        previousKeyBits = 0;
        inflowEnabled = horizontalWallEnabled = verticalWallEnabled = sphereEnabled = false;
    }

    void TearDown() override
    {
        game.Release();
        // The fakes die with the fixture: the renderer must not release them at exit.
        render.device = nullptr;
        render.effect = nullptr;
    }

    RecordingDevice device;
    RecordingEffect effect{device};
    Game game;
};
