// Planted for the layer check's own test; never built.
#include "Glossdesk/Forms/MainGUI.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Controls/Panels.h"
#include <dirent.h>
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
