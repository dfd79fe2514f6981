/*
 * Builds one fixed table of seven fields and twenty records in memory, from no input, so every
 * call gives the same result. Among the values are empty notes, quotes, commas, semicolons,
 * backslashes, CR LF and lone LF breaks, and bytes above 0x7F.
 */
#include "qrl2/testing/sample_catalog.h"

namespace qrl2::testing {

// A test compares the bundled file byte for byte with what BuildFile makes of this table, so a
// change to a value or to the order means making that file again.
TTable SampleCatalog() {
  TTable table;
  table.Name = "Movies";
  // Each record below gives its values in this order. The u umlaut is an octal escape because a
  // hex one takes every hex digit that follows: \xFC before "ber" would swallow the b and the e,
  // while \xE9 before "lie" stops at the l.
  table.Fields = {{"Title", 0}, {"Year", 1},     {"Director", 0}, {"Length", 1},
                  {"Genre", 0}, {"Location", 0}, {"Notes", 0}};
  // Latin-1 bytes are written as escapes: \xE9 is e acute, \xE8 e grave, \374 u umlaut.
  table.Records = {
      {"Metropolis", "1927", "Fritz Lang", "153", "Science fiction", "Shelf A", ""},
      {"Nosferatu", "1922", "F. W. Murnau", "94", "Horror", "Shelf A", "Silent film"},
      {"The General", "1926", "Buster Keaton; Clyde Bruckman", "78", "Comedy", "Shelf A",
       "Train chase, \"the\" classic"},
      {"Am\xE9lie", "2001", "Jean-Pierre Jeunet", "122", "Comedy", "Shelf B",
       "French audio\r\nEnglish subtitles"},
      {"Das Boot", "1981", "Wolfgang Petersen", "149", "War", "Shelf B",
       "Director's cut\r\nTwo discs"},
      {"Casablanca", "1942", "Michael Curtiz", "102", "Drama", "Shelf B", ""},
      {"Rashomon", "1950", "Akira Kurosawa", "88", "Drama", "Shelf C", "Japanese audio"},
      {"Le Proc\xE8s", "1962", "Orson Welles", "119", "Drama", "Shelf C", ""},
      {"Wings of Desire", "1987", "Wim Wenders", "128", "Fantasy", "Shelf C",
       "German title: Der Himmel \374ber Berlin"},
      {"Brazil", "1985", "Terry Gilliam", "142", "Science fiction", "D:\\Movies\\Brazil.avi",
       "Copied from DVD"},
      {"Vertigo", "1958", "Alfred Hitchcock", "128", "Thriller", "Shelf D", ""},
      {"Ran", "1985", "Akira Kurosawa", "162", "Drama", "Shelf D", "Lent to Anna"},
      {"Alien", "1979", "Ridley Scott", "117", "Science fiction", "Shelf D", ""},
      {"La Haine", "1995", "Mathieu Kassovitz", "98", "Drama", "Shelf E", ""},
      {"Fitzcarraldo", "1982", "Werner Herzog", "158", "Adventure", "Shelf E",
       "Filmed in Peru\r\nStill in its box"},
      {"Playtime", "1967", "Jacques Tati", "124", "Comedy", "Shelf E",
       "Shot on 70 mm\nRestored print"},
      {"Stalker", "1979", "Andrei Tarkovsky", "161", "Science fiction", "Shelf F", "Russian audio"},
      {"M", "1931", "Fritz Lang", "117", "Thriller", "Shelf F", ""},
      {"Les Enfants du Paradis", "1945", "Marcel Carn\xE9", "190", "Drama", "Shelf F",
       "Part one; part two"},
      {"Nuovo Cinema Paradiso", "1988", "Giuseppe Tornatore", "155", "Drama", "Shelf G",
       "Wish list"},
  };
  return table;
}

}  // namespace qrl2::testing
