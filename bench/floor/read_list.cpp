// The floor of the companion's start: a small C++ program, built with the same compiler on
// the same dynamic runtimes, that opens the list, reads it whole and prints how many whole
// records it holds.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  std::ifstream list(argv[1], std::ios::binary);
  if (!list) return 66;
  std::string bytes((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
  std::cout << bytes.size() / 774 << '\n';
  return 0;
}
