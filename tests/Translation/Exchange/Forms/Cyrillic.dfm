object Settings: TForm
  Left = 0
  Caption = 'Настройки'
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Name = 'Tahoma'
  object SaveBtn: TButton
    Caption = 'Сохранить'
    Hint = 'Сохранить настройки'
  end
  object Mode: TRadioGroup
    Caption = 'Режим: быстрый'
    Items.Strings = (
      'Быстрый'
      'Точный')
  end
end
