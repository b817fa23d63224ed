inherited OptionsForm: TOptionsForm
  Caption = 'Options'
  inherited OKBtn: TButton [0]
    Caption = 'Save'
  end
  object Units: TRadioGroup
    Caption = 'Units'
    Items.Strings = (
      'Metric'
      'Imperial')
  end
end
