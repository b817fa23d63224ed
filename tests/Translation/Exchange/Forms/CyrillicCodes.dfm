object Settings: TForm
  Left = 0
  Caption = #205#224#241#242#240#238#233#234#232
  Font.Charset = 204
  Font.Color = clWindowText
  Font.Name = 'Tahoma'
  object SaveBtn: TButton
    Caption = #209#238#245#240#224#237#232#242#252
    Hint = #209#238#245#240#224#237#232#242#252' '#237#224#241#242#240#238#233#234#232
  end
  object Mode: TRadioGroup
    Caption = #208#229#230#232#236': '#225#251#241#242#240#251#233
    Items.Strings = (
      #193#251#241#242#240#251#233
      #210#238#247#237#251#233)
  end
end
