#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Errors/Exceptions.h"

// Runs Statement and expects it to throw Class with MessageText, recorded as
// raised through FunctionText in the module ModuleText (its path without
// extension).
#define EXPECT_RAISED(Statement, Class, MessageText, FunctionText, ModuleText)                     \
  do {                                                                                             \
    bool Thrown_ = false;                                                                          \
    try {                                                                                          \
      Statement;                                                                                   \
    } catch (const Class& Error_) {                                                                \
      Thrown_ = true;                                                                              \
      EXPECT_EQ(std::string(Error_.what()), MessageText);                                          \
      const ::Exceptions::TExceptionInfo& Info_ = ::Exceptions::GetLastExceptionInfo();            \
      EXPECT_EQ(Info_.GetFunction(), FunctionText);                                                \
      EXPECT_EQ(Info_.GetFile(), ModuleText);                                                      \
    }                                                                                              \
    EXPECT_TRUE(Thrown_) << "expected " #Class " from: " #Statement;                               \
  } while (false)
