object Climate: TForm
  Caption = #23460#20869
  Font.Charset = GB2312_CHARSET
  object TempLbl: TLabel
    Caption = '25'#176'C'
  end
end
