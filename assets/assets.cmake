# The program's pictures and sounds, compiled into znk_assets as Qt resources under ":/pictures" and
# ":/sounds". Listed by name rather than globbed, so a missing file fails the build instead of
# failing at run time. tools/make-assets.sh regenerates the files.

set(ZNK_ASSET_PICTURES
  ThreeH ThreeC ThreeD ThreeS FourH FourC FourD FourS FiveH FiveC FiveD FiveS
  SixH SixC SixD SixS SevenH SevenC SevenD SevenS EightH EightC EightD EightS
  NineH NineC NineD NineS TenH TenC TenD TenS JackH JackC JackD JackS
  QueenH QueenC QueenD QueenS KingH KingC KingD KingS AceH AceC AceD AceS
  TwoH TwoC TwoD TwoS JokerBlack JokerRed
  Fireworks1 Fireworks2 Fireworks3 Fireworks4 Fireworks5 Fireworks6 Fireworks7 Fireworks8
  Fireworks9 Fireworks10 Fireworks11 Fireworks12 Fireworks13 Fireworks14 Fireworks15
  Fireworks16 Fireworks17 Fireworks18 Fireworks19 Fireworks20 Fireworks21 Fireworks22
  Fireworks23
  Back NoDiscard NoFoot NoHand OnButton OffButton Smiley Lock)

set(ZNK_ASSET_SOUNDS
  Overfx Glassfx Enterfx Discardfx Outfx Dealfx Turnfx Shufflefx Playfx AOOGA Cowbell)

set(ZNK_ASSET_FILES)
foreach(name IN LISTS ZNK_ASSET_PICTURES)
  list(APPEND ZNK_ASSET_FILES ${CMAKE_SOURCE_DIR}/assets/pictures/${name}.png)
endforeach()
foreach(name IN LISTS ZNK_ASSET_SOUNDS)
  list(APPEND ZNK_ASSET_FILES ${CMAKE_SOURCE_DIR}/assets/sounds/${name}.wav)
endforeach()

# On a static library, qt_add_resources makes an object library whose initialiser is linked
# straight into every executable that links it, so the resources register without
# Q_INIT_RESOURCE.
qt_add_resources(znk_assets "znk_assets"
  PREFIX "/"
  BASE ${CMAKE_SOURCE_DIR}/assets
  FILES ${ZNK_ASSET_FILES})
