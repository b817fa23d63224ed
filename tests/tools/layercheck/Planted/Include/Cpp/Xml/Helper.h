// Planted for the layer check's own test; never built.
#pragma once
