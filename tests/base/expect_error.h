#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error.h"

/// Checks the kind of the error that an expression raises, and a part of its message.
#define EXPECT_ERROR(expression, kind, messagePart)                                 \
  EXPECT_THAT([&] { (void)(expression); },                                          \
              testing::Throws<ostrel::Error>(testing::AllOf(                        \
                  testing::Property(&ostrel::Error::Kind, ostrel::ErrorKind::kind), \
                  testing::Property(&ostrel::Error::what, testing::HasSubstr(messagePart)))))
