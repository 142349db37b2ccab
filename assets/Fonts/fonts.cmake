# Font files copied from the Debian font packages into the program's Fonts folder.
set(ORV_URW "/usr/share/fonts/opentype/urw-base35")
set(ORV_LIBERATION "/usr/share/fonts/truetype/liberation")
set(ORV_DEJAVU "/usr/share/fonts/truetype/dejavu")
set(ORV_SYSTEM_FONTS
  "${ORV_URW}/Z003-MediumItalic.otf"
  "${ORV_URW}/C059-Roman.otf"
  "${ORV_URW}/C059-Bold.otf"
  "${ORV_URW}/C059-Italic.otf"
  "${ORV_URW}/C059-BdIta.otf"
  "${ORV_URW}/URWBookman-Light.otf"
  "${ORV_URW}/URWBookman-Demi.otf"
  "${ORV_URW}/URWBookman-LightItalic.otf"
  "${ORV_URW}/URWBookman-DemiItalic.otf"
  "${ORV_URW}/URWGothic-Book.otf"
  "${ORV_URW}/URWGothic-Demi.otf"
  "${ORV_URW}/URWGothic-BookOblique.otf"
  "${ORV_URW}/URWGothic-DemiOblique.otf"
  "${ORV_URW}/NimbusSans-Regular.otf"
  "${ORV_URW}/NimbusSans-Bold.otf"
  "${ORV_URW}/NimbusSans-Italic.otf"
  "${ORV_URW}/NimbusSans-BoldItalic.otf"
  "${ORV_URW}/D050000L.otf"
  "${ORV_URW}/StandardSymbolsPS.otf"
  "${ORV_LIBERATION}/LiberationSans-Regular.ttf"
  "${ORV_LIBERATION}/LiberationSans-Bold.ttf"
  "${ORV_LIBERATION}/LiberationSans-Italic.ttf"
  "${ORV_LIBERATION}/LiberationSans-BoldItalic.ttf"
  "${ORV_DEJAVU}/DejaVuSans.ttf"
  "${ORV_DEJAVU}/DejaVuSans-Bold.ttf"
)
