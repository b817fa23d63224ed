# Stand-in items for the tests, fuzz targets and benchmarks of the project,
# until the item classes stand; each family goes when its classes arrive.
# Included by every build that needs them; defined once.
if(NOT TARGET TranslationItemDoubles)
  set(doubles ${CMAKE_SOURCE_DIR}/tests/Translation/Doubles)
  add_library(TranslationItemDoubles OBJECT ${doubles}/FormDoubles.cpp)
  target_include_directories(TranslationItemDoubles PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(TranslationItemDoubles PUBLIC Translation)
endif()
