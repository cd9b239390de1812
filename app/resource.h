#pragma once
// Resource IDs of Tovrel.exe. The pictures are bitmap resources named PPICTURE0 to
// PPICTURE8.
#define IDI_TOVREL 1
