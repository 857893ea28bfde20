#pragma once
// The text a tray message body becomes before the JSON library reads it.
#include <string>
#include <string_view>

namespace vl {

// What the library is given in place of the body. No field of any variant is a number, so a
// number's value never matters: in a field it is the wrong type whatever it holds, in any other
// member it is ignored. The library refuses a number beyond a double's range outright, which
// would reject a message over a member that must be ignored. So every number outside the
// strings is written as 0 first. Only a word that is one whole JSON number is replaced, and by
// a number, so the library accepts and refuses exactly what it would have. Inside the strings,
// unpaired surrogate escapes become U+FFFD (with_lone_surrogates_replaced).
std::string prepared_for_parser(std::string_view body);

}  // namespace vl
