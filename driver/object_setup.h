// SPDX-License-Identifier: MIT
// The scene objects' start: the sizes and attributes the catalogue gives them, and the camera
// and light before the first scene.
#pragma once

// Every object at the size the catalogue gives it (once, after loading: sizing scales the
// vertices).
void sizeSceneObjects();
// Every object's initial place, turn, render type, shading, texture and flags, and the start
// of the camera and the light.
void setUpSceneObjects();
