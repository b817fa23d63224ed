#pragma once

// What a list knows of its owner (the project, a form or a text list). The
// interfaces hold no data and nothing is deleted through them.
namespace TranslationImpl {

class TTranslationProjectImpl;
class TTextListImpl;
class TMessageListImpl;
class TImageListImpl;

class TTextListManager {
public:
  // The list's content changed.
  virtual void TextListChanged(TTextListImpl* TextList) = 0;
  virtual TTranslationProjectImpl* GetTranslationProjectImpl() = 0;
  virtual const TTranslationProjectImpl* GetTranslationProjectImpl() const = 0;

protected:
  ~TTextListManager() = default;
};

class TMessageListManager {
public:
  virtual void MessageListChanged(TMessageListImpl* MessageList) = 0;
  virtual TTranslationProjectImpl* GetTranslationProjectImpl() = 0;
  virtual const TTranslationProjectImpl* GetTranslationProjectImpl() const = 0;

protected:
  ~TMessageListManager() = default;
};

class TImageListManager {
public:
  virtual void ImageListChanged() = 0;
  virtual TTranslationProjectImpl* GetTranslationProjectImpl() = 0;
  virtual const TTranslationProjectImpl* GetTranslationProjectImpl() const = 0;

protected:
  ~TImageListManager() = default;
};

} // namespace TranslationImpl
