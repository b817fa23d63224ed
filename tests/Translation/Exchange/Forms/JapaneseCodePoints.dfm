object Settings: TForm
  Caption = #35373#23450
  Font.Charset = SHIFTJIS_CHARSET
  Font.Name = #65325#65331' '#12468#12471#12483#12463
  object SizeLbl: TLabel
    Caption = #12469#12452#12474': 10'#215'20'
  end
end
