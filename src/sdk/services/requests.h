#pragma once

#include <string>

#include "base/json.h"
#include "reflect/callback.h"

// What the core and the services share: one way to ask the SDK server, and one to answer the game.

namespace ostrel::sdk {

enum class Spinner : bool { Hidden, Shown };

using TextHandler = Callback<void(const std::string& text)>;

/// Sends its text as the payload of the result with that code.
TextHandler SendTextAs(int code);
/// Sends a reply's "data" as the first result, or the "msg" of a refusal as the second.
TextHandler SendDataAs(int successCode, int failureCode);

// Both add the common parameters.

void ServiceGet(const std::string& url, Spinner spinner, const TextHandler& onReply,
                const TextHandler& onError);
void ServicePost(const std::string& url, Json parameters, Spinner spinner,
                 const TextHandler& onReply, const TextHandler& onError);

/// A text that is no JSON object is an error.
Json ParseObject(std::string_view text);
/// The integer that the text of a member spells; anything else is an error.
int IntegerAt(const Json& object, std::string_view key);
/// The members of the JSON object in the text, each value replaced by its text.
Json ParseTextMembers(std::string_view text);

}  // namespace ostrel::sdk
