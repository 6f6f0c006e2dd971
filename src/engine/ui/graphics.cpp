/*
 * Registers the label, image and raw image components with the reflection registry, which makes
 * their fields known by name. Each registration lists the component's own fields and then calls
 * GraphicFields for the two that come from Graphic. The names of an enum are registered before the
 * field that uses it.
 */
#include "engine/ui/graphics.h"

#include "engine/reflect/registry.h"
#include "engine/ui/textures.h"

namespace qf::ui {

Graphic::~Graphic() = default;

namespace {
// T is the concrete component, while the members belong to Graphic; the field types are spelled
// out for that reason.
template <class T>
void GraphicFields(TypeBuilder<T>& type) {
  type.template field<Vec4>("color", &T::color);
  type.template field<bool>("raycastTarget", &T::raycastTarget);
}
}  // namespace

QF_REGISTER_TYPE(Text) {
  // The pairs are written by hand, so a value added to TextAnchor needs its name added here as
  // well.
  RegisterEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                            {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                            {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                            {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                            {"LowerRight", TextAnchor::LowerRight}});
  type.field("text", &Text::text);
  type.field("fontSize", &Text::fontSize);
  type.field("alignment", &Text::alignment);
  RegisterEnum<TextOverflow>({{"Wrap", TextOverflow::Wrap}, {"Ellipsis", TextOverflow::Ellipsis}});
  type.field("overflow", &Text::overflow);
  GraphicFields(type);
}

QF_REGISTER_TYPE(Image) {
  // FillMethod is nested in Image, but its names are registered without that prefix.
  RegisterEnum<Image::FillMethod>({{"Horizontal", Image::FillMethod::Horizontal},
                                   {"Vertical", Image::FillMethod::Vertical},
                                   {"Radial90", Image::FillMethod::Radial90},
                                   {"Radial180", Image::FillMethod::Radial180},
                                   {"Radial360", Image::FillMethod::Radial360}});
  type.field("sprite", &Image::sprite);
  type.field("fillAmount", &Image::fillAmount);
  type.field("fillMethod", &Image::fillMethod);
  GraphicFields(type);
  type.need("sprite", needs::Sprite(&Image::sprite));
}

QF_REGISTER_TYPE(RawImage) {
  type.field("texture", &RawImage::texture);
  GraphicFields(type);
}

}  // namespace qf::ui
