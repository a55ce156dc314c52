// early boot
