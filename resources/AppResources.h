#pragma once
// The program's images live in a static library; a static library's resources
// are dropped by the linker unless something registers them explicitly.
void initAppResources();
