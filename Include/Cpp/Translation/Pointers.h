#pragma once

#include "Include/Cpp/Utils/ConstSafePointer.h"
#include "Include/Cpp/Utils/SafePointer.h"

// The items of a translation project and the handles through which they are
// held: the container's handle owns the item, every copy given out does not.
namespace Translation {

class TForm;
class TTextList;
class TMessageList;
class TComponent;
class TText;
class TMessage;
class TImageList;

typedef Memory::TSafePointer<TForm> TFormPointer;
typedef Memory::TSafePointer<TTextList> TTextListPointer;
typedef Memory::TSafePointer<TMessageList> TMessageListPointer;
typedef Memory::TSafePointer<TComponent> TComponentPointer;
typedef Memory::TSafePointer<TText> TTextPointer;
typedef Memory::TSafePointer<TMessage> TMessagePointer;
typedef Memory::TSafePointer<TImageList> TImageListPointer;

typedef Memory::TConstSafePointer<TForm> TConstFormPointer;
typedef Memory::TConstSafePointer<TTextList> TConstTextListPointer;
typedef Memory::TConstSafePointer<TMessageList> TConstMessageListPointer;
typedef Memory::TConstSafePointer<TComponent> TConstComponentPointer;
typedef Memory::TConstSafePointer<TText> TConstTextPointer;
typedef Memory::TConstSafePointer<TMessage> TConstMessagePointer;
typedef Memory::TConstSafePointer<TImageList> TConstImageListPointer;

} // namespace Translation
